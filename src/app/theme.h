#pragma once

#include <QRgb>

class QApplication;

// The program's one theme: dark, whatever the system's appearance.
namespace Theme {
inline constexpr QRgb primary = 0xFF1D4ED8;
inline constexpr QRgb appBar = 0xFF0F172A;
inline constexpr QRgb background = 0xFF111827;

void applyDark(QApplication& app);
}  // namespace Theme
