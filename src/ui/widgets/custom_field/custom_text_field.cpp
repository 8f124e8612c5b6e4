#include "ui/widgets/custom_field/custom_text_field.h"

#include "core/form/form_control.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>

CustomTextField::CustomTextField(FormGroup& form, const Options& options, QWidget* parent)
    : FieldShell(form, {options.label, options.controlName, options.icon}, parent), minLines_(qMax(1, options.minLines)),
      maxLines_(qMax(minLines_, options.maxLines))
{
    if (maxLines_ == 1) {
        line_ = new QLineEdit(this);
        if (options.obscure) {
            line_->setEchoMode(QLineEdit::Password);
            line_->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
        }
        connect(line_, &QLineEdit::textEdited, this, [this](const QString& text) { control()->setValue(text); });
        connect(line_, &QLineEdit::returnPressed, this, &CustomTextField::submitted);
        setEditor(line_);
    } else {
        text_ = new QPlainTextEdit(this);
        text_->setTabChangesFocus(true);
        connect(text_, &QPlainTextEdit::textChanged, this, [this] {
            // Showing an absent value empties the editor; that must not turn the
            // value into empty text.
            const QString typed = text_->toPlainText();
            const bool showingAbsent = typed.isEmpty() && isAbsent(control()->value());
            if (!showingAbsent && typed != control()->text()) control()->setValue(typed);
            fitLines();
        });
        setEditor(text_);
        fitLines();
    }
}

QWidget* CustomTextField::editor() const
{
    return line_ ? static_cast<QWidget*>(line_) : static_cast<QWidget*>(text_);
}

void CustomTextField::showValue()
{
    const QString value = control()->text();
    if (line_ && line_->text() != value) line_->setText(value);
    if (text_ && text_->toPlainText() != value) text_->setPlainText(value);
}

bool CustomTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor() && event->type() == QEvent::FocusOut) control()->markAsTouched();
    return FieldShell::eventFilter(watched, event);
}

void CustomTextField::fitLines()
{
    if (!text_) return;
    const int lineHeight = text_->fontMetrics().lineSpacing();
    int lines = 0;
    for (QTextBlock block = text_->document()->begin(); block.isValid(); block = block.next())
        lines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
    const int shown = qBound(minLines_, lines, maxLines_);
    text_->setFixedHeight(shown * lineHeight + 2 * int(text_->document()->documentMargin()) + 4);
}
