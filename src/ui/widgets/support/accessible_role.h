#pragma once

#include <QAccessible>

class QWidget;

// Gives a plain container widget the role screen readers should meet it as (a message
// card is an alert, an in-window question a dialog); its accessible name and
// description stay the widget's own. Only for widgets without an accessible interface
// of their own: a button or an editor would lose theirs.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);
