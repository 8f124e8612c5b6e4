#pragma once

#include "core/service/requests_in_flight.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;

// The busy overlay over the whole window: black at 40% with a spinner in the middle.
// Shown and hidden at once (no fade) with show()/hide() by the code that raises it.
// While shown it swallows the application's pointer and key events, and it dims any
// other window of the program (a dialog) as well, with three ways out, because a
// library that does not answer must never hold the desk:
// - the window's own buttons (minimise, maximise, close; marked keepUsable) are left
//   out of it and go on working, and so does the quit key (Ctrl+Q);
// - after cancelOffer it offers "Cancel" (also Escape), which stops waiting for the
//   requests sent since it came up (watchRequests); they then fail with their own
//   words (a change that may have been made says so);
// - closing the window while a change it covers waits asks first (askBeforeClosing).
class BusyOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds cancelOffer{3000};

    explicit BusyOverlay(QWidget* window);
    ~BusyOverlay() override;

    // The window's requests, which "Cancel" stops and the question before closing asks about.
    void watchRequests(std::shared_ptr<RequestsInFlight> requests);
    // A widget the person can still use while the overlay is up (with its children):
    // the overlay leaves its place out.
    static void keepUsable(QWidget* widget);

    // Whether a change sent since the overlay came up still waits for its answer.
    bool coversAWrite() const;
    // Asks on the overlay whether to close the window before the answer came; runs
    // `closeAnyway` on yes.
    void askBeforeClosing(std::function<void()> closeAnyway);

    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* closeAnywayButton() const { return m_closeAnyway; }
    QPushButton* keepWaitingButton() const { return m_keepWaiting; }

    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dimOtherWindows();
    void clearDimLayers();
    void offerCancel();
    void stopWaiting();
    void showWaiting();
    void setNote(const QString& text);
    void leaveOutUsable();
    bool reachable(QObject* target) const;

    QList<QPointer<QWidget>> m_dimLayers;
    std::shared_ptr<RequestsInFlight> m_requests;
    RequestsInFlight::Mark m_since = 0;
    QTimer m_offerTimer;
    QFrame* m_panel;
    QLabel* m_note;
    QPushButton* m_cancel;
    QPushButton* m_keepWaiting;
    QPushButton* m_closeAnyway;
    std::function<void()> m_closeAnywayAction;
    bool m_cancelOffered = false;
};
