#pragma once

#include <QWidget>

// A screen's heading (its title). Messages pinned near the window's top keep clear of
// the headings on screen, so a card never hides what the screen is.
namespace ScreenHeading {

inline constexpr const char* property = "screenHeading";

inline void mark(QWidget& heading)
{
    heading.setProperty(property, true);
}

inline bool isMarked(const QWidget& widget)
{
    return widget.property(property).toBool();
}

}  // namespace ScreenHeading
