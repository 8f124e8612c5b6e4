/*
 * Replays a batch from oldest to newest into a receipt with at most one line per barcode. Later
 * events overwrite or remove the line found by its code, so the receipt shows where each book
 * ended up, and an overwritten line keeps its place.
 */
#include "ui/print/desk_receipt.h"

#include <algorithm>

Receipt receiptOfBatch(
    const std::vector<DeskLine>& batchNewestFirst, const QString& patronName, const QString& card, const QDate& today)
{
    Receipt receipt{Receipt::Kind::checkIn, patronName, card, today, {}};
    auto find = [&](const QString& code) {
        return std::find_if(receipt.lines.begin(), receipt.lines.end(),
            [&](const Receipt::Line& line) { return line.barcode.compare(code, Qt::CaseInsensitive) == 0; });
    };
    auto put = [&](const DeskLine& line, bool returned) {
        Receipt::Line entry{line.title, line.code, returned ? QDate() : line.due.value_or(QDate()), returned};
        if (auto it = find(line.code); it != receipt.lines.end())
            *it = entry;
        else
            receipt.lines.append(entry);
    };
    for (auto it = batchNewestFirst.rbegin(); it != batchNewestFirst.rend(); ++it) {
        const DeskLine& line = *it;
        // Lines naming no patron pass, and an empty patronName lets lines of all patrons through.
        if (!patronName.isEmpty() && !line.patron.isEmpty() && line.patron != patronName)
            continue;
        switch (line.kind) {
        case DeskLine::Kind::CheckedOut:
        case DeskLine::Kind::Renewed:
            put(line, false);
            break;
        case DeskLine::Kind::CheckedIn:
            put(line, true);
            break;
        case DeskLine::Kind::Undone:
            // A due date marks an undone check-in; without one it was a check-out, whose line
            // goes.
            if (line.due)
                put(line, false);  // a check-in taken back: lent again
            else if (auto found = find(line.code); found != receipt.lines.end())
                receipt.lines.erase(found);
            break;
        case DeskLine::Kind::Refused:
            break;
        }
    }
    // One book still out makes the whole receipt a check-out; an empty one stays checkIn.
    if (std::any_of(receipt.lines.begin(), receipt.lines.end(), [](const Receipt::Line& l) { return !l.returned; }))
        receipt.kind = Receipt::Kind::checkOut;
    return receipt;
}
