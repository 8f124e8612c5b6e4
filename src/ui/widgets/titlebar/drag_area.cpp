/*
 * Left-button presses are remembered and become either a window move or a maximise toggle, both
 * carried out by WindowControl; the remembered press is the state the handlers share.
 */
#include "ui/widgets/titlebar/drag_area.h"

#include "ui/widgets/titlebar/window_control.h"

#include <QApplication>
#include <QMouseEvent>

DragArea::DragArea(int width, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dragArea"));
    if (width > 0)
        setFixedWidth(width);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void DragArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressedAt = event->globalPosition().toPoint();
}

void DragArea::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressedAt || !(event->buttons() & Qt::LeftButton))
        return;
    // Manhattan length adds both axes: 6 px across and 5 px down count as 11.
    if ((event->globalPosition().toPoint() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Forgotten before the hand-over, so one press starts at most one move even if its release
    // never arrives here.
    m_pressedAt.reset();
    Q_EMIT moveStarted();
    WindowControl::startMove(this);
}

void DragArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressedAt.reset();
}

void DragArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressedAt.reset();
    WindowControl::toggleMaximized(this);
}
