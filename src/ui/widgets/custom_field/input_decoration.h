#pragma once

#include <QColor>
#include <QString>
#include <optional>

// The one look of every input field: a floating label, an optional leading icon,
// an outline that follows focus and error, and the error text below.
struct InputDecoration {
    QString label;
    std::optional<char16_t> icon;  // a Material Icons code point

    static constexpr QRgb labelColor = 0xFFF1F5F9;
    static constexpr QRgb iconColor = 0xFFCBD5E1;
    static constexpr QRgb textColor = 0xFFCBD5E1;
    static constexpr QRgb idleBorder = 0xFF1E293B;
    static constexpr QRgb focusBorder = 0xFF3B82F6;
    static constexpr QRgb errorColor = 0xFFEF4444;
    static constexpr int iconSize = 22;
};

InputDecoration inputDecoration(const QString& label, std::optional<char16_t> icon = std::nullopt);
