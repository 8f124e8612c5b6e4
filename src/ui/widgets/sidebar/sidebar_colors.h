#pragma once

#include "ui/theme/theme.h"

#include <QColor>

// The colours the administration sidebar shares between its pieces.
struct SidebarColors {
    // The frame colour of the selected item (drawn at a lower opacity there).
    static const QColor& actionColor()
    {
        static const QColor color = Theme::color::of(Theme::color::sidebarAction);
        return color;
    }
    // The rule between the item list and the toggle button.
    static const QColor& divider()
    {
        static const QColor color = Theme::color::of(Theme::color::sidebarDivider);
        return color;
    }
    static constexpr int dividerThickness = 1;
};
