/*
 * Turns key presses into desk events: an ending key empties the field and emits the code, and the
 * undo keys emit a request instead of editing the text. Both are caught in event(), before
 * QLineEdit sees them.
 */
#include "ui/pages/admin/circulation/scan_field.h"

#include <QKeyEvent>

namespace {

bool endsScan(const QKeyEvent& key)
{
    // Ctrl+Tab and Alt+Tab are left to their usual meaning.
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter
        || (key.key() == Qt::Key_Tab && !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
}

}  // namespace

ScanField::ScanField(QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("deskScanField"));
    setPlaceholderText(tr("Scan a card or a book, or type a name or e-mail"));
    setAccessibleName(tr("Scan"));
    setClearButtonEnabled(false);
}

bool ScanField::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo)) {
            event->accept();  // it comes back as a key press, not the line's own undo
            return true;
        }
    }
    // Tab has to be caught here, because QWidget::event() uses it to move the focus before
    // keyPressEvent() would run.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (endsScan(*key)) {
            finishScan();
            return true;
        }
        if (key->matches(QKeySequence::Undo)) {
            Q_EMIT undoRequested();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void ScanField::finishScan()
{
    // The text is taken before clearing and emitted after, so a slot finds the field already
    // empty. Blank input is cleared without a signal; other codes go out untrimmed.
    const QString code = text();
    clear();
    if (!code.trimmed().isEmpty())
        Q_EMIT scanned(code);
}
