/*
 * Turns the pointer's place in the native window into a set of edges, which picks the cursor on a
 * move and starts the resize on a left press. Both go through edgesAt, so the cursor and the drag
 * agree. The flag m_overridingCursor keeps this object to one entry on the application's cursor
 * stack.
 */
#include "app/frameless_resizer.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

FramelessResizer::FramelessResizer(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    window->winId();  // creates the native window so its events can be watched
    // windowHandle() is null until the native window exists, so winId() has to come first.
    window->windowHandle()->installEventFilter(this);
}

Qt::Edges FramelessResizer::edgesAt(QPoint pos) const
{
    Qt::Edges edges;
    if (!m_window || m_window->isMaximized() || m_window->isFullScreen())
        return edges;
    // At width 1280, x 0 to 5 is left and 1274 to 1279 right; a corner sets two edges.
    if (pos.x() < borderWidth)
        edges |= Qt::LeftEdge;
    if (pos.x() >= m_window->width() - borderWidth)
        edges |= Qt::RightEdge;
    if (pos.y() < borderWidth)
        edges |= Qt::TopEdge;
    if (pos.y() >= m_window->height() - borderWidth)
        edges |= Qt::BottomEdge;
    return edges;
}

void FramelessResizer::showCursorFor(Qt::Edges edges)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    // Corners go first: the single-edge tests below would match them too.
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        shape = Qt::SizeFDiagCursor;
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        shape = Qt::SizeBDiagCursor;
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        shape = Qt::SizeHorCursor;
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        shape = Qt::SizeVerCursor;

    if (edges && !m_overridingCursor) {
        QGuiApplication::setOverrideCursor(shape);
        m_overridingCursor = true;
    } else if (edges) {
        // Replaces the pushed cursor; a second push would outlast the single restore.
        QGuiApplication::changeOverrideCursor(shape);
    } else if (m_overridingCursor) {
        QGuiApplication::restoreOverrideCursor();
        m_overridingCursor = false;
    }
}

bool FramelessResizer::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() == Qt::NoButton)
            showCursorFor(edgesAt(mouse->position().toPoint()));
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const Qt::Edges edges = edgesAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && edges) {
            static_cast<QWindow*>(watched)->startSystemResize(edges);
            // Consumed, so no widget under the border gets this press.
            return true;
        }
        break;
    }
    case QEvent::Leave:
        // No more moves may come, so the override is dropped here.
        showCursorFor({});
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
