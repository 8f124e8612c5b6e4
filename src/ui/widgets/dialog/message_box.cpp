#include "ui/widgets/dialog/message_box.h"

#include "ui/theme/theme.h"

#include <QAbstractButton>
#include <QStyle>

void showMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    ok->setMinimumHeight(Theme::size::dialogButton);
    Theme::style::setRole(*ok, Theme::style::Role::neutral);
    // The box has styled its button already: the look follows the role once polished again.
    ok->style()->unpolish(ok);
    ok->style()->polish(ok);
    box.exec();
}
