#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>

// How a card is pinned.
struct PinnedMessage {
    int overhang = 0;  // how far the card's content rises above its pinned top (a badge)
    QString identity = {};  // empty: never taken for another card
    bool leavesByItself = false;  // after the display time; otherwise only when closed
    QString subject = {};  // what the card is about; empty: about nothing else
};

// The window's layer for message cards and floating snackbars. It lives above the
// screens, so a card survives a screen change. Pinned cards lie 40 px below the
// window's top, full width, newest on top; floating snackbars show one at a time at
// the bottom. A message that leaves by itself (floating snackbars, pinned cards that
// ask for it) stays while the pointer is over it or the keyboard is in it, and leaves
// one display time after that. A message shown while an identical one (same identity)
// is up takes that one's place instead of piling up on it.
// A message may name its subject (signing in, a borrowing, a list's loading): the
// newest outcome of a subject is the only one that stands, so a message shown about
// a subject takes the place of every older one about it, pinned, floating or still
// waiting, and `withdraw` takes them away when the screen shows the matter settled.
// An older message is never dropped for the passing of time alone.
class MessageHost : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultDisplayTime{4000};
    static constexpr int pinnedTop = 40;

    explicit MessageHost(QWidget* window);

    QWidget* window() const { return m_window; }
    // A layer (the busy overlay) that must stay above every card and snackbar.
    void keepBelow(QWidget* topLayer) { m_topLayer = topLayer; }

    // How long a message that leaves by itself stays (for the ones shown from now on).
    void setDisplayTime(std::chrono::milliseconds time) { m_displayTime = time; }
    std::chrono::milliseconds displayTime() const { return m_displayTime; }

    using Pin = PinnedMessage;
    void insertPinned(QWidget* card, Pin pin = {});
    void removePinned(QWidget* card);
    QList<QWidget*> pinned() const;  // oldest first
    // Lays the pinned cards out again, clear of the headings on screen now: the window
    // calls it when the screen shown changes and once it has settled (its entrance over).
    void placePinnedCards();

    // Without a display time, the host's own.
    void showFloating(QWidget* content, std::optional<std::chrono::milliseconds> displayTime = std::nullopt,
        const QString& identity = {}, const QString& subject = {});
    // Takes away every message about `subject` (nothing for an empty subject), except `keep`.
    void withdraw(const QString& subject, const QWidget* keep = nullptr);
    void hideCurrentFloating();
    QWidget* currentFloating() const { return m_floating; }
    int queuedFloating() const { return static_cast<int>(m_queue.size()); }

    // Whether the pointer is over the message or the keyboard is in it.
    static bool isHeld(const QWidget* message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placePinned(QWidget* card) const;
    static constexpr const char* overhangProperty = "pinnedOverhang";
    static constexpr const char* identityProperty = "messageIdentity";
    static constexpr const char* subjectProperty = "messageSubject";
    static QString identityOf(const QWidget* message);
    static QString subjectOf(const QWidget* message);
    // Runs `leave` once `time` has passed without the message being held.
    void leaveAfter(QWidget* message, std::chrono::milliseconds time, std::function<void()> leave);
    void placeFloating() const;
    void showNextFloating();
    void raiseTopLayer() const;

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_topLayer;
    QList<QPointer<QWidget>> m_pinned;
    struct Queued {
        QPointer<QWidget> content;
        std::chrono::milliseconds displayTime;
    };
    std::deque<Queued> m_queue;
    QPointer<QWidget> m_floating;
    std::chrono::milliseconds m_displayTime = defaultDisplayTime;
};
