/*
 * Ties a text control of a form to a one-line or a growing multi-line editor, chosen once in the
 * constructor. Typing goes to the control; the control's change signal then comes back through
 * showValue, which leaves an editor alone when it already holds that text. That ends the round
 * trip and keeps the cursor where the person is typing.
 */
#include "ui/widgets/custom_field/custom_text_field.h"

#include "core/form/form_control.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>

// The upper limit is raised to the clamped lower one, so m_minLines must be initialised first:
// limits of 3 and 1 give 3 and 3, a multi-line editor.
CustomTextField::CustomTextField(FormGroup& form, const Options& options, QWidget* parent)
    : FieldShell(form, {options.label, options.controlName, options.icon}, parent)
    , m_minLines(qMax(1, options.minLines))
    , m_maxLines(qMax(m_minLines, options.maxLines))
{
    if (m_maxLines == 1) {
        m_line = new QLineEdit(this);
        if (options.obscure)
            m_line->setEchoMode(QLineEdit::Password);
        connect(m_line, &QLineEdit::textEdited, this, [this](const QString& text) { control()->setValue(text); });
        connect(m_line, &QLineEdit::returnPressed, this, &CustomTextField::submitted);
        setEditor(m_line);
    } else {
        m_text = new QPlainTextEdit(this);
        m_text->setTabChangesFocus(true);
        connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
            // Showing an absent value empties the editor; that must not turn the
            // value into empty text.
            const QString typed = m_text->toPlainText();
            const bool showingAbsent = typed.isEmpty() && isAbsent(control()->value());
            if (!showingAbsent && typed != control()->text())
                control()->setValue(typed);
            fitLines();
        });
        setEditor(m_text);
        fitLines();
    }
}

QWidget* CustomTextField::editor() const
{
    return m_line ? static_cast<QWidget*>(m_line) : static_cast<QWidget*>(m_text);
}

void CustomTextField::showValue()
{
    const QString value = control()->text();
    if (m_line && m_line->text() != value)
        m_line->setText(value);
    if (m_text && m_text->toPlainText() != value)
        m_text->setPlainText(value);
}

bool CustomTextField::eventFilter(QObject* watched, QEvent* event)
{
    // Touched before the base filter runs, so that the look it refreshes already counts the field
    // as left.
    if (watched == editor() && event->type() == QEvent::FocusOut)
        control()->markAsTouched();
    return FieldShell::eventFilter(watched, event);
}

// Wrapped rows count as lines: with limits 2 and 5, one paragraph wrapped over three rows shows 3,
// and seven rows show 5 and scroll.
void CustomTextField::fitLines()
{
    if (!m_text)
        return;
    const int lineHeight = m_text->fontMetrics().lineSpacing();
    int lines = 0;
    for (QTextBlock block = m_text->document()->begin(); block.isValid(); block = block.next())
        lines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
    const int shown = qBound(m_minLines, lines, m_maxLines);
    m_text->setFixedHeight(shown * lineHeight + 2 * int(m_text->document()->documentMargin()) + 4);
}
