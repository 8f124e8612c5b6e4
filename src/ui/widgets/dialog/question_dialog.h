#pragma once

#include <QPointer>
#include <QWidget>

class QFrame;
class QPropertyAnimation;
class QPushButton;
class QVBoxLayout;

// A modal question inside the window: a dimming barrier over everything, and a panel
// of a fixed width, centred, that slides in from the top, with a round question
// badge, the caller's body and "Cancel" / "Ok". Either button first closes the
// dialog, then reports itself; a press on the barrier closes it without an answer.
// It lives in the window (not a separate native window), so tests drive it directly.
class QuestionDialog : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int width = 500;
        QString okText = tr("Ok");
        QString cancelText = tr("Cancel");
    };
    static constexpr int slideMs = 250;
    static constexpr int badgeSize = 56;

    QuestionDialog(QWidget* window, Options options);

    QVBoxLayout* body() const { return m_body; }
    QFrame* panel() const { return m_panel; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    void open();

Q_SIGNALS:
    void accepted();
    void rejected();
    void dismissed();  // closed by a press outside the panel

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closeThen(void (QuestionDialog::*signal)());
    void place();

    Options m_options;
    QFrame* m_panel;
    QVBoxLayout* m_body;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPropertyAnimation* m_slide;
};
