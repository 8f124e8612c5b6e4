#pragma once

#include <QSettings>
#include <memory>

// The program's one per-user settings file (an INI file under the user's
// configuration folder): the session's plain parts, the library address, the window.
std::unique_ptr<QSettings> openSettingsFile();
