#pragma once

#include "ui/widgets/dialog/modal_overlay.h"

#include <QPointer>
#include <functional>

class QFrame;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// A modal question inside the window: a dimming barrier over everything, and a panel
// of a fixed width, centred, that slides in from the top, with a round question
// badge, an optional title and description, the caller's body and two answers. Either
// button first closes the dialog, then reports itself; Escape answers as "Cancel" does.
// An "Ok" that the caller's `acceptIf` turns down leaves it open (a form whose fields
// say what is missing). The panel follows its content's height while open, never
// taller than the window: what does not fit scrolls above the answers, which stay in view.
// It lives in the window (not a separate native window), so tests drive it directly.
// The dialog deletes itself once closed; it keeps the keyboard while open.
class QuestionDialog : public ModalOverlay {
    Q_OBJECT
public:
    struct Options {
        int width = 500;
        QString title;  // shown above the body; names the dialog for screen readers
        QString description;  // shown under the title; the dialog's accessible description
        QString okText = tr("Ok");
        QString cancelText = tr("Cancel");
        // A yes-or-no confirmation: the answer reads "Yes" (in green beside a neutral
        // "Cancel") and a press on the barrier is ignored, so only an answer closes it.
        bool confirm = false;
        // Asked when "Ok" is pressed; answering false keeps the dialog open and reports nothing.
        std::function<bool()> acceptIf = nullptr;
    };
    static constexpr int slideMs = 250;

    QuestionDialog(QWidget* window, Options options);

    QVBoxLayout* body() const { return m_body; }
    QFrame* panel() const { return m_panel; }
    // The part above the answers, which scrolls when the window is too low for it.
    QScrollArea* scrollArea() const { return m_scroll; }
    // Scrolls so that `child` (a widget of the body) is seen, now and as the panel settles.
    void keepInView(QWidget* child);
    QLabel* titleLabel() const { return m_title; }  // null without a title
    QLabel* descriptionLabel() const { return m_description; }  // null without a description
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
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closeThen(void (QuestionDialog::*signal)());
    QPoint centredPos() const;
    QPoint keptPos() const;
    void place();
    // The panel as tall as its content asks, within the window's height.
    void fitPanel();

    Options m_options;
    QFrame* m_panel;
    QScrollArea* m_scroll;
    QVBoxLayout* m_body;
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPropertyAnimation* m_slide;
    QPointer<QWidget> m_keptInView;
};
