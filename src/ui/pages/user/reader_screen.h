#pragma once

#include <QWidget>

class AppContext;
class QStackedWidget;

// The frame every reader screen shares: the app bar over an area that shows one of the
// screen's states at a time (progress, a failure's text, not found, the content).
class ReaderScreen : public QWidget {
    Q_OBJECT
public:
    ReaderScreen(const AppContext& context, const QString& objectName, QWidget* parent = nullptr);

protected:
    const AppContext& appContext() const { return m_context; }
    QStackedWidget* stateArea() const { return m_states; }
    // A failure while content stays on screen: a "Whoops!" card, shown once the
    // current event is handled (the screen may be redrawing from inside a publish).
    void announceFailure(const QString& message);
    // A load from the library succeeded: the "Whoops!" cards of earlier failures to
    // reach it no longer hold and go.
    void settleFailures();

private:
    const AppContext& m_context;
    QStackedWidget* m_states;
};
