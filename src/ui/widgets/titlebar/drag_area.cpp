/*
 * Passes left-button presses and double clicks on an empty widget to WindowControl, which acts on
 * the window around it; other buttons do nothing.
 */
#include "ui/widgets/titlebar/drag_area.h"

#include "ui/widgets/titlebar/window_control.h"

#include <QMouseEvent>

DragArea::DragArea(int width, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dragArea"));
    // A negative width counts as 0 and gives the expanding area.
    if (width > 0)
        setFixedWidth(width);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void DragArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        WindowControl::startMove(this);
}

void DragArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        WindowControl::toggleMaximized(this);
}
