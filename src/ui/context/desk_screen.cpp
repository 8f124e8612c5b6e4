/*
 * Supplies the key lists of the desk's shortcuts, the tooltip text that names them, and the step
 * that puts the focus in a field.
 */
#include "ui/context/desk_screen.h"

#include <QStringList>
#include <QWidget>

namespace DeskKeys {

QList<QKeySequence> search()
{
    return {QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::Key_Slash)};
}

QList<QKeySequence> reload()
{
    return {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)};
}

QList<QKeySequence> back()
{
    return {QKeySequence(Qt::ALT | Qt::Key_Left)};
}

QList<QKeySequence> closeCard()
{
    return {QKeySequence(Qt::Key_Escape)};
}

QList<QKeySequence> quit()
{
    return {QKeySequence(Qt::CTRL | Qt::Key_Q)};
}

QString tip(const QString& what, const QList<QKeySequence>& keys)
{
    QStringList names;
    for (const QKeySequence& key : keys)
        names.append(key.toString(QKeySequence::NativeText));
    // Both values go in with one arg call, so a "%1" inside `what` stays as it is.
    return QStringLiteral("%1 (%2)").arg(what, names.join(QStringLiteral(" or ")));
}

}  // namespace DeskKeys

bool DeskScreen::focusField(QWidget* field)
{
    // A field inside a hidden or disabled parent counts as hidden or disabled too; the focus then
    // stays where it was.
    if (!field || !field->isVisible() || !field->isEnabled())
        return false;
    // A line edit selects its text when the focus comes from a shortcut: typing replaces it.
    field->setFocus(Qt::ShortcutFocusReason);
    return true;
}
