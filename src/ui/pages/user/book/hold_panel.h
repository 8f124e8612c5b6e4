#pragma once

#include "core/helper/call_guard.h"
#include "models/hold.h"

#include <QWidget>
#include <functional>
#include <optional>

class AppContext;
class QLabel;
class QPushButton;

// The book page's hold: "Place hold" while no copy of the book is on the shelf, and
// once the reader holds it their place in the queue (or the day a set-aside copy waits
// until) with "Cancel hold". Shows nothing at all until the library is known to offer
// holds, so a library without them looks as before.
class HoldPanel : public QWidget {
    Q_OBJECT
public:
    // `noCopyFree`: the book has copies and none is on the shelf now.
    HoldPanel(const AppContext& context, QString slug, bool noCopyFree, QWidget* parent = nullptr);

    QPushButton* placeButton() const { return m_place; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* stateLabel() const { return m_state; }
    const std::optional<Hold>& hold() const { return m_hold; }

    // The reader's hold on this book as a sentence ("You are number 2 in the queue.").
    static QString stateText(const Hold& hold);
    // "Cancel this hold?" over `owner`'s window, answered "Keep hold" or "Yes"; `cancel`
    // runs on "Yes" while `owner` lives. A place in a queue given up is not had back.
    static void askToCancel(QWidget* owner, std::function<void()> cancel);

    void placeHold();
    void askCancel();

private:
    void followCapabilities();
    void findHold();
    void showHold(std::optional<Hold> hold);
    void cancelHold();
    void showFailure(const QString& message);

    const AppContext& m_context;
    QString m_slug;
    bool m_noCopyFree;
    bool m_offered = false;
    bool m_signedIn = false;
    std::optional<Hold> m_hold;
    QLabel* m_state;
    QPushButton* m_place;
    QPushButton* m_cancel;
    CallGuard m_calls;
};
