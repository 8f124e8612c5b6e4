/*
 * Keeps the window geometry as raw bytes under one settings key.
 */
#include "database/window_geometry_setting.h"

#include "database/settings_file.h"

namespace {
const QString geometryKey = QStringLiteral("window/geometry");
}  // namespace

QByteArray readWindowGeometry()
{
    // A missing key gives an invalid QVariant, hence an empty array.
    return openSettingsFile()->value(geometryKey).toByteArray();
}

void storeWindowGeometry(const QByteArray& geometry)
{
    const auto settings = openSettingsFile();
    settings->setValue(geometryKey, geometry);
    settings->sync();
}
