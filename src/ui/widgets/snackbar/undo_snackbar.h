#pragma once

#include <QFrame>
#include <chrono>
#include <functional>

class MessageHost;
class QLabel;
class QPushButton;

// A floating message that says what was just done and offers to take it back: its text
// and an "Undo" button, for a short while (the pointer or the keyboard on it holds it).
// Pressing Undo runs the action once and takes the message away.
class UndoSnackbar : public QFrame {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds offeredFor{8000};

    UndoSnackbar(const QString& text, std::function<void()> undo, QWidget* parent = nullptr);

    QPushButton* undoButton() const { return m_undo; }
    QLabel* textLabel() const { return m_text; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // Shows it at the bottom of the host's window.
    static UndoSnackbar* show(MessageHost* host, const QString& text, std::function<void()> undo);

Q_SIGNALS:
    // After Undo was pressed and its action run.
    void undone();

private:
    QLabel* m_text;
    QPushButton* m_undo;
};
