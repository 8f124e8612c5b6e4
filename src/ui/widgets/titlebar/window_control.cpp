/*
 * Finds the top-level window from any widget inside it and acts on that, so callers can pass
 * themselves; a null widget is ignored, and counts as not maximized.
 */
#include "ui/widgets/titlebar/window_control.h"

#include <QWidget>
#include <QWindow>

namespace WindowControl {

void startMove(QWidget* inside)
{
    if (!inside || inside->window()->isMaximized())
        return;
    // The handle is null until the native window has been created.
    if (QWindow* handle = inside->window()->windowHandle())
        handle->startSystemMove();
}

void toggleMaximized(QWidget* inside)
{
    if (!inside)
        return;
    QWidget* window = inside->window();
    if (window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

void minimize(QWidget* inside)
{
    if (inside)
        inside->window()->showMinimized();
}

void close(QWidget* inside)
{
    if (inside)
        inside->window()->close();
}

bool isMaximized(const QWidget* inside)
{
    return inside && inside->window()->isMaximized();
}

}  // namespace WindowControl
