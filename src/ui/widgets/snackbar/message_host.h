#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <deque>

// The window's layer for message cards and floating snackbars. It lives above the
// screens, so a card survives a screen change. Pinned cards lie 40 px below the
// window's top, full width, newest on top; floating snackbars show one at a time at
// the bottom and leave after their display time or when closed.
class MessageHost : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultDisplayTime{4000};
    static constexpr int pinnedTop = 40;

    explicit MessageHost(QWidget* window);

    QWidget* window() const { return m_window; }
    // A layer (the busy overlay) that must stay above every card and snackbar.
    void keepBelow(QWidget* topLayer) { m_topLayer = topLayer; }

    // `overhang`: how far the card's content rises above its pinned top (a badge).
    void insertPinned(QWidget* card, int overhang = 0);
    void removePinned(QWidget* card);
    QList<QWidget*> pinned() const;  // oldest first

    void showFloating(QWidget* content, std::chrono::milliseconds displayTime = defaultDisplayTime);
    void hideCurrentFloating();
    QWidget* currentFloating() const { return m_floating; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placePinned(QWidget* card) const;
    static constexpr const char* overhangProperty = "pinnedOverhang";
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
};
