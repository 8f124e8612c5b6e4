#pragma once

#include "ui/theme/theme.h"
#include <QColor>
#include <QString>
#include <optional>

// The one look of every input field: a floating label, an optional leading icon,
// an outline that follows focus and error, and the error text below.
struct InputDecoration {
    QString label;
    std::optional<char16_t> icon;  // a Material Icons code point

    static constexpr QRgb labelColor = Theme::color::fieldLabel;
    static constexpr QRgb iconColor = Theme::color::fieldIcon;
    static constexpr QRgb textColor = Theme::color::fieldText;
    static constexpr QRgb idleBorder = Theme::color::fieldBorder;
    static constexpr QRgb focusBorder = Theme::color::fieldFocusBorder;
    static constexpr QRgb errorColor = Theme::color::danger;
    static constexpr int iconSize = 22;
};

InputDecoration inputDecoration(const QString& label, std::optional<char16_t> icon = std::nullopt);
