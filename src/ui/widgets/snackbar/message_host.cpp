#include "ui/widgets/snackbar/message_host.h"

#include "ui/theme/theme.h"
#include "ui/widgets/snackbar/awesome_snackbar_content.h"
#include "ui/widgets/support/screen_heading.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStyle>
#include <QTimer>

namespace {
constexpr int floatingMargin = 10;

// What of a message is drawn, in the window: a card's rectangle with its badge above it
// (the rest of its widget is transparent), else the whole widget.
QRect drawnArea(const QWidget* message, const QWidget* window)
{
    QRect area = message->rect();
    if (const auto* card = qobject_cast<const AwesomeSnackbarContent*>(message)) {
        const QRect body = card->cardRect().toAlignedRect();
        area = QRect(body.left(), 0, body.width(), message->height());
    }
    return QRect(message->mapTo(window, area.topLeft()), area.size());
}

// Where a heading's text lies in the window (a label may be wider than its words).
QRect headingArea(const QWidget* heading, const QWidget* window)
{
    QRect area = heading->rect();
    if (const auto* label = qobject_cast<const QLabel*>(heading))
        area = label->style()->itemTextRect(
            label->fontMetrics(), label->contentsRect(), int(label->alignment()), true, label->text());
    return QRect(heading->mapTo(window, area.topLeft()), area.size());
}
}  // namespace

MessageHost::MessageHost(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

QString MessageHost::identityOf(const QWidget* message)
{
    return message ? message->property(identityProperty).toString() : QString();
}

QString MessageHost::subjectOf(const QWidget* message)
{
    return message ? message->property(subjectProperty).toString() : QString();
}

void MessageHost::withdraw(const QString& subject, const QWidget* keep)
{
    if (subject.isEmpty())
        return;
    for (QWidget* open : pinned())
        if (open != keep && subjectOf(open) == subject)
            removePinned(open);
    for (auto queued = m_queue.begin(); queued != m_queue.end();) {
        if (queued->content && queued->content != keep && subjectOf(queued->content) == subject) {
            queued->content->deleteLater();
            queued = m_queue.erase(queued);
        } else {
            ++queued;
        }
    }
    if (m_floating && m_floating != keep && subjectOf(m_floating) == subject)
        hideCurrentFloating();
}

// Focus counts when it is on the message or on a child of it, such as its close button.
bool MessageHost::isHeld(const QWidget* message)
{
    if (!message)
        return false;
    if (message->underMouse())
        return true;
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == message || message->isAncestorOf(focus));
}

// With 4000 ms, a message held until second 5 is checked at 4 and stays, then leaves at 8. The
// timer is a child of the message and dies with it, so the captured pointers do not outlive their
// objects.
void MessageHost::leaveAfter(QWidget* message, std::chrono::milliseconds time, std::function<void()> leave)
{
    // Checked again every display time while held, so a message leaves at most one
    // display time after the pointer or the keyboard let go of it.
    auto* timer = new QTimer(message);
    timer->setInterval(time);
    connect(timer, &QTimer::timeout, message, [timer, message, leave = std::move(leave)] {
        if (isHeld(message))
            return;
        // Deletion is deferred, so the timer is stopped first to keep it from calling leave twice.
        timer->stop();
        leave();
    });
    timer->start();
}

void MessageHost::insertPinned(QWidget* card, Pin pin)
{
    if (!pin.identity.isEmpty()) {
        for (QWidget* open : pinned())
            if (open != card && identityOf(open) == pin.identity)
                removePinned(open);
    }
    withdraw(pin.subject, card);
    card->setParent(m_window);
    card->setProperty(overhangProperty, pin.overhang);
    card->setProperty(identityProperty, pin.identity);
    card->setProperty(subjectProperty, pin.subject);
    m_pinned.append(card);
    placePinned(card);
    card->show();
    card->raise();
    raiseTopLayer();
    if (pin.leavesByItself) {
        QPointer<QWidget> entry = card;
        leaveAfter(card, m_displayTime, [this, entry] { removePinned(entry); });
    }
}

void MessageHost::removePinned(QWidget* card)
{
    // Null entries compare equal to a null card, so passing null just clears out cards already
    // deleted.
    m_pinned.removeAll(card);
    if (card) {
        // Gone at once for the pointer and the eye; deleted once its own events are done.
        card->hide();
        card->deleteLater();
    }
}

void MessageHost::placePinnedCards()
{
    for (QWidget* card : pinned())
        placePinned(card);
}

QList<QWidget*> MessageHost::pinned() const
{
    QList<QWidget*> cards;
    for (const QPointer<QWidget>& card : m_pinned)
        if (card)
            cards.append(card);
    return cards;
}

void MessageHost::showFloating(QWidget* content, std::optional<std::chrono::milliseconds> displayTime,
    const QString& identity, const QString& subject)
{
    withdraw(subject, content);
    content->setParent(m_window);
    content->hide();
    content->setProperty(identityProperty, identity);
    content->setProperty(subjectProperty, subject);
    const Queued next{content, displayTime.value_or(m_displayTime)};
    if (!identity.isEmpty()) {
        // An identical message waiting in the queue gives its place to this one...
        for (Queued& queued : m_queue) {
            if (queued.content && identityOf(queued.content) == identity) {
                queued.content->deleteLater();
                queued = next;
                return;
            }
        }
        // ...and one on screen leaves for it at once.
        if (m_floating && identityOf(m_floating) == identity) {
            m_queue.push_front(next);
            m_floating->hide();
            m_floating->deleteLater();
            m_floating = nullptr;
            showNextFloating();
            return;
        }
    }
    m_queue.push_back(next);
    if (!m_floating)
        showNextFloating();
}

void MessageHost::hideCurrentFloating()
{
    if (!m_floating)
        return;
    m_floating->hide();
    m_floating->deleteLater();
    m_floating = nullptr;
    // Like a snackbar queue: the next one shows once the current one has left.
    QTimer::singleShot(0, this, &MessageHost::showNextFloating);
}

void MessageHost::showNextFloating()
{
    // Ends once a message is up and loops only past deleted ones. The check on m_floating also
    // makes a delayed call harmless if another message was shown meanwhile.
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
        leaveAfter(m_floating, next.displayTime, [this, shown] {
            // By the time the timer fires another message may be current, and that one must not be
            // hidden.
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
    // A card drawn over a screen's heading goes below it. (On a narrow window the card
    // spans the window, and 40 px from the top it lay over the heading of every screen.)
    QList<QRect> headings;
    for (QWidget* widget : m_window->findChildren<QWidget*>())
        if (ScreenHeading::isMarked(*widget) && widget->isVisible())
            headings.append(headingArea(widget, m_window));
    for (bool moved = true; moved;) {
        moved = false;
        const QRect drawn = drawnArea(card, m_window);
        for (const QRect& heading : headings) {
            if (drawn.intersects(heading)) {
                card->move(0, heading.bottom() + 1 + Theme::space::small);
                moved = true;
                break;
            }
        }
    }
}

void MessageHost::placeFloating() const
{
    const int width = m_window->width() - 2 * floatingMargin;
    const int height = m_floating->heightForWidth(width);
    // In an 800 x 600 window a message 100 px high is 780 wide and lies at (10, 490).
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
        placePinnedCards();
        if (m_floating)
            placeFloating();
    }
    return QObject::eventFilter(watched, event);
}
