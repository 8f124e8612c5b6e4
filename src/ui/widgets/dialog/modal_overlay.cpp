/*
 * Keeps the keyboard focus inside an overlay from trapFocus until releaseFocus. Two mechanisms
 * share the work: focusNextPrevChild steers Tab round the overlay's own stops, and a watch on the
 * application's focus changes takes back focus that lands elsewhere in the same window. Hiding the
 * overlay releases the focus.
 */
#include "ui/widgets/dialog/modal_overlay.h"

#include <QApplication>

namespace {
bool isTabStop(const QWidget* widget)
{
    // A widget with a focus proxy is passed over: the proxy takes the focus in its place and is a
    // stop in its own right.
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && widget->isVisible()
        && widget->isEnabled();
}
}  // namespace

ModalOverlay::ModalOverlay(QWidget* parent)
    : QWidget(parent)
{
}

ModalOverlay::~ModalOverlay()
{
    // QObject would drop the connection too late: focus can still change while QWidget's
    // destructor runs, and takeBack would then work on a half-destroyed overlay.
    QObject::disconnect(m_watch);
}

bool ModalOverlay::holds(const QWidget* widget) const
{
    // Across windows too: a popup opened by one of the overlay's controls is its own.
    for (; widget; widget = widget->parentWidget())
        if (widget == this)
            return true;
    return false;
}

QList<QWidget*> ModalOverlay::tabStops() const
{
    QList<QWidget*> stops;
    // The chain is a ring through the whole window, so the walk ends on coming back to the
    // overlay.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && isTabStop(w))
            stops.append(w);
    return stops;
}

void ModalOverlay::trapFocus()
{
    QWidget* before = window()->focusWidget();
    // On a second call the focus is already inside, and the place to return to is kept.
    if (!holds(before))
        m_returnTo = before;
    if (!m_trapping) {
        m_trapping = true;
        m_watch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { takeBack(now); });
    }
    focusFirst(Qt::PopupFocusReason);
}

void ModalOverlay::focusFirst(Qt::FocusReason reason)
{
    const QList<QWidget*> stops = tabStops();
    if (stops.isEmpty())
        setFocus(reason);
    else
        stops.first()->setFocus(reason);
}

void ModalOverlay::takeBack(QWidget* now)
{
    // Focus that moves to another window (a popup, another program) is not ours to keep.
    if (!m_trapping || !now || now->window() != window() || holds(now))
        return;
    focusFirst(Qt::OtherFocusReason);
}

void ModalOverlay::releaseFocus()
{
    if (!m_trapping)
        return;
    // Cleared before the focus moves below, or takeBack would fetch it back.
    m_trapping = false;
    QObject::disconnect(m_watch);
    if (!window()->isVisible())
        return;  // the window itself is closing
    QWidget* focused = QApplication::focusWidget();
    if (focused && !holds(focused))
        return;  // it moved on by itself
    QWidget* target = m_returnTo;
    m_returnTo = nullptr;
    if (!target || target->window() != window() || !isTabStop(target)) {
        // The control that opened the overlay is gone: the first one of the window instead.
        target = nullptr;
        for (QWidget* w = window()->nextInFocusChain(); w && w != window(); w = w->nextInFocusChain())
            if (!holds(w) && isTabStop(w)) {
                target = w;
                break;
            }
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
    else if (focused)
        focused->clearFocus();
}

bool ModalOverlay::focusNextPrevChild(bool next)
{
    if (!m_trapping)
        return QWidget::focusNextPrevChild(next);
    const QList<QWidget*> stops = tabStops();
    if (stops.isEmpty()) {
        setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    const qsizetype count = stops.size();
    // With three stops, Tab from the last gives (2 + 1) % 3 = 0 and Shift+Tab from the first (0 +
    // 2) % 3 = 2; adding count - 1 avoids a negative remainder. When no stop has the focus, Tab
    // enters at the first and Shift+Tab at the last.
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    stops.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ModalOverlay::hideEvent(QHideEvent* event)
{
    releaseFocus();
    QWidget::hideEvent(event);
}
