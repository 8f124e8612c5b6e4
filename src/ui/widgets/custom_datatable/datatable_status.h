#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// What the table says about its requests, apart from the rows: a strip under the rows
// with a failure's text and "Try again", and a cover over the whole table while a
// request runs ("Loading" with a spinner).

class DatatableFailureStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* tryAgainText = "Try again";

    explicit DatatableFailureStrip(QWidget* parent = nullptr);

    // Shows the failure; "Try again" then runs `retry` when given, else asks with
    // tryAgainPressed for the table's own call.
    void showFailure(const QString& message, std::function<void()> retry = {});
    void clear();
    // The failure while it stands; empty otherwise.
    QString text() const;
    bool isStanding() const { return !isHidden(); }
    // What "Try again" does now (nothing when no failure stands).
    void tryAgain();

    QPushButton* tryAgainButton() const { return m_tryAgain; }

Q_SIGNALS:
    void tryAgainPressed();  // for a failure of the table's own call
    void standingChanged();

private:
    QLabel* m_text;
    QPushButton* m_tryAgain;
    std::function<void()> m_retry;  // the screen's own request that failed, if that is shown
};

class DatatableLoadingCover : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* loadingText = "Loading";

    // Shown over the rectangle `over` (in its parent), on top of its siblings.
    DatatableLoadingCover(int spinnerSize, QWidget* parent);

    void setShown(bool shown, const QRect& over);
};
