/*
 * Keeps one on/off value in the settings file, opened anew for each call; a missing value reads as
 * true.
 */
#include "database/desk_sound_setting.h"

#include "database/settings_file.h"

namespace {
const QString soundsKey = QStringLiteral("desk/sounds");
}  // namespace

bool readDeskSoundsOn()
{
    return openSettingsFile()->value(soundsKey, true).toBool();
}

void storeDeskSoundsOn(bool on)
{
    const auto settings = openSettingsFile();
    settings->setValue(soundsKey, on);
    settings->sync();
}
