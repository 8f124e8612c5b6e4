/*
 * Builds a wrapped, read-only list widget for the desk's lines; with no focus and no selection, a
 * click on it leaves the keyboard where it was.
 */
#include "ui/pages/admin/circulation/desk_line_list.h"

#include "ui/theme/theme.h"

#include <QListWidget>

QListWidget* deskLineList(const QString& objectName, const QString& accessibleName, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(objectName);
    list->setAccessibleName(accessibleName);
    list->setFocusPolicy(Qt::NoFocus);
    list->setWordWrap(true);
    list->setSpacing(Theme::space::tiny);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    return list;
}
