#pragma once

#include "ui/widgets/custom_field/field_shell.h"

class QLineEdit;
class QPlainTextEdit;

// A text input bound to a text control: one line (Enter submits) or several.
// Obscured input shows "•" for each character. Leaving the field marks the control
// touched.
class CustomTextField : public FieldShell {
    Q_OBJECT
public:
    struct Options {
        QString label;
        QString controlName;
        std::optional<char16_t> icon = std::nullopt;
        bool obscure = false;  // shows "•" for each character
        int minLines = 1;
        int maxLines = 1;  // more than 1: a growing multi-line editor
    };

    CustomTextField(FormGroup& form, const Options& options, QWidget* parent = nullptr);

    // The editor: a QLineEdit for one line, else a QPlainTextEdit.
    QWidget* editor() const;
    QLineEdit* lineEdit() const { return m_line; }

Q_SIGNALS:
    // Enter was pressed in a one-line field.
    void submitted();

protected:
    void showValue() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitLines();

    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_text = nullptr;
    int m_minLines;
    int m_maxLines;
};
