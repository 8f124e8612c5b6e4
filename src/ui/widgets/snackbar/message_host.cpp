#include "ui/widgets/snackbar/message_host.h"

#include <QEvent>
#include <QTimer>

namespace {
constexpr int floatingMargin = 10;
}

MessageHost::MessageHost(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

void MessageHost::insertPinned(QWidget* card, int overhang)
{
    card->setParent(m_window);
    card->setProperty(overhangProperty, overhang);
    m_pinned.append(card);
    placePinned(card);
    card->show();
    card->raise();
    raiseTopLayer();
}

void MessageHost::removePinned(QWidget* card)
{
    m_pinned.removeAll(card);
    if (card)
        card->deleteLater();
}

QList<QWidget*> MessageHost::pinned() const
{
    QList<QWidget*> cards;
    for (const QPointer<QWidget>& card : m_pinned)
        if (card)
            cards.append(card);
    return cards;
}

void MessageHost::showFloating(QWidget* content, std::chrono::milliseconds displayTime)
{
    content->setParent(m_window);
    content->hide();
    m_queue.push_back({content, displayTime});
    if (!m_floating)
        showNextFloating();
}

void MessageHost::hideCurrentFloating()
{
    if (!m_floating)
        return;
    m_floating->deleteLater();
    m_floating = nullptr;
    // Like a snackbar queue: the next one shows once the current one has left.
    QTimer::singleShot(0, this, &MessageHost::showNextFloating);
}

void MessageHost::showNextFloating()
{
    while (!m_floating && !m_queue.empty()) {
        Queued next = m_queue.front();
        m_queue.pop_front();
        if (!next.content)
            continue;
        m_floating = next.content;
        placeFloating();
        m_floating->show();
        m_floating->raise();
        raiseTopLayer();
        QPointer<QWidget> shown = m_floating;
        QTimer::singleShot(next.displayTime, this, [this, shown] {
            if (shown && shown == m_floating)
                hideCurrentFloating();
        });
    }
}

void MessageHost::placePinned(QWidget* card) const
{
    const int width = m_window->width();
    const int overhang = card->property(overhangProperty).toInt();
    card->setGeometry(0, pinnedTop - overhang, width, card->heightForWidth(width));
}

void MessageHost::placeFloating() const
{
    const int width = m_window->width() - 2 * floatingMargin;
    const int height = m_floating->heightForWidth(width);
    m_floating->setGeometry(floatingMargin, m_window->height() - floatingMargin - height, width, height);
}

void MessageHost::raiseTopLayer() const
{
    if (m_topLayer && m_topLayer->isVisible())
        m_topLayer->raise();
}

bool MessageHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        for (QWidget* card : pinned())
            placePinned(card);
        if (m_floating)
            placeFloating();
    }
    return QObject::eventFilter(watched, event);
}
