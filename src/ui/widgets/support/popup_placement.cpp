/*
 * Works out a pop-up's rectangle in global coordinates and keeps it right while the pop-up is
 * open. The first placement installs an event filter on the pop-up; each later layout request runs
 * the same calculation again with the anchor remembered there.
 */
#include "ui/widgets/support/popup_placement.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace {

QRect placedRect(QWidget* popup, const QWidget* anchor, int anchorHeight)
{
    const QWidget* window = anchor->window();
    const QRect bounds(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QPoint top = anchor->mapToGlobal(QPoint(0, 0));
    // QRect::bottom() is top + height - 1, hence the + 1. With a window from 0 to 600 and an
    // anchor at 500 that is 40 high, 60 pixels are left below and 500 above, so a pop-up of 200
    // opens upwards at y 300.
    const int below = bounds.bottom() - (top.y() + anchorHeight) + 1;
    const int above = top.y() - bounds.top();
    const QSize wanted = popup->size().expandedTo(popup->minimumSizeHint());
    const bool upwards = wanted.height() > below && above > below;
    const int height = std::min(wanted.height(), std::max(popup->minimumHeight(), upwards ? above : below));
    const int width = std::min(wanted.width(), bounds.width());
    const int x = std::clamp(top.x(), bounds.left(), std::max(bounds.left(), bounds.right() + 1 - width));
    const int y = upwards ? top.y() - height : top.y() + anchorHeight;
    return {x, y, width, height};
}

// Follows the pop-up's size changes while it is shown.
class Placer : public QObject {
public:
    Placer(QWidget* popup, const QWidget* anchor, int anchorHeight)
        : QObject(popup)
        , m_anchor(anchor)
        , m_anchorHeight(anchorHeight)
    {
        setObjectName(QString::fromLatin1(name));
        popup->installEventFilter(this);
    }
    static constexpr const char* name = "popupPlacer";
    void update(const QWidget* anchor, int anchorHeight)
    {
        m_anchor = anchor;
        m_anchorHeight = anchorHeight;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* popup = static_cast<QWidget*>(watched);
        // The anchor pointer turns null when the anchor is destroyed, which ends the following.
        // m_placing ignores layout requests that arrive while the pop-up is being resized here.
        if (event->type() == QEvent::LayoutRequest && popup->isVisible() && m_anchor && !m_placing) {
            m_placing = true;
            popup->adjustSize();
            popup->setGeometry(placedRect(popup, m_anchor, m_anchorHeight));
            m_placing = false;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<const QWidget> m_anchor;
    int m_anchorHeight;
    bool m_placing = false;
};

}  // namespace

// The pop-up must be a window of its own, since setGeometry gets global coordinates. Placing it
// again updates the existing Placer, so filters do not pile up.
void placePopupInWindow(QWidget* popup, const QWidget* anchor, int anchorHeight)
{
    // (Placer has no meta-object of its own: it is found by its name.)
    if (auto* found = popup->findChild<QObject*>(QString::fromLatin1(Placer::name), Qt::FindDirectChildrenOnly))
        static_cast<Placer*>(found)->update(anchor, anchorHeight);
    else
        new Placer(popup, anchor, anchorHeight);
    popup->adjustSize();
    popup->setGeometry(placedRect(popup, anchor, anchorHeight));
}
