#pragma once

#include "cubit/circulation/desk_line.h"
#include "ui/print/print_items.h"

#include <vector>

// The receipt of one patron's batch at the desk, from the desk's lines of that batch (newest
// first, as the desk keeps them): what went out with its due date, what came back, in the order
// scanned. A check-out taken back leaves the receipt; a check-in taken back is out again; a
// renewal shows its new due date. Lines of other patrons' lends and refusals are left out.
Receipt receiptOfBatch(
    const std::vector<DeskLine>& batchNewestFirst, const QString& patronName, const QString& card, const QDate& today);
