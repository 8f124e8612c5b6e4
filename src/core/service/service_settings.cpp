/*
 * Takes the API root from a macro; other settings keep their defaults.
 */
#include "core/service/service_settings.h"

ServiceSettings ServiceSettings::defaults()
{
    ServiceSettings settings;
    settings.baseUrl = QUrl(QStringLiteral(SILVERBROOK_API_ROOT));
    return settings;
}
