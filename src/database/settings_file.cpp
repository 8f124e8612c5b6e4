/*
 * Makes a new settings object on each call, owned by the caller.
 */
#include "database/settings_file.h"

std::unique_ptr<QSettings> openSettingsFile()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Silverbrook"),
        QStringLiteral("Silverbrook Library"));
}
