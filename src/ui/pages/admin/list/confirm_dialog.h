#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QPropertyAnimation;

// A question over the whole window: a scrim and a card centred in it that slides in from
// the top, with a title, a description and two answers, "Cancel" and "Yes" (in green).
// It does not block: either answer closes it first and then signals the answer. The
// dialog deletes itself once closed.
class ConfirmDialog : public QWidget {
    Q_OBJECT
public:
    ConfirmDialog(const QString& title, const QString& description, QWidget* window);

    QLabel* titleLabel() const { return m_title; }
    QLabel* descriptionLabel() const { return m_description; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* yesButton() const { return m_yes; }

    void open();

Q_SIGNALS:
    void confirmed();
    void cancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void answer(bool yes);
    QPoint cardHome() const;

    QWidget* m_card;
    QLabel* m_title;
    QLabel* m_description;
    QPushButton* m_cancel;
    QPushButton* m_yes;
    QPropertyAnimation* m_slide;
};
