#pragma once

#include "core/helper/lend_due.h"
#include "ui/widgets/custom_datatable/datatable_column.h"

#include <QDate>
#include <QIcon>
#include <QVariant>

// The "Due" column of the lend tables (the reader's lend list and the administration's
// lends): "Late" or "Due soon" with an icon of its own, so the mark is a word and a
// picture, not a colour alone, and screen readers read the word with the row.
QString lendDueField();  // "due"
DatatableColumn lendDueColumn(int width = DatatableColumn::defaultWidth);
// The cell of a lend as of `today`, the desk's local date.
QVariant lendDueCell(const Lend& lend, QDate today);
// The icon of a mark; a null icon for no mark.
QIcon lendDueIcon(LendDue due);
