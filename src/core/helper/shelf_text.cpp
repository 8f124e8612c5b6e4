/*
 * Puts a book's copy counts and next due date into one translated sentence.
 */
#include "core/helper/shelf_text.h"

#include "core/helper/long_date.h"

#include <QCoreApplication>

QString shelfText(const BookAvailability& availability)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("ShelfText", text); };
    if (availability.copies <= 0)
        return {};
    // The singular follows the copies held, not those on the shelf: 1 of 3 gives "1 of 3 copies on
    // the shelf".
    if (availability.onShelf > 0)
        return (availability.copies == 1 ? tr("%1 of %2 copy on the shelf") : tr("%1 of %2 copies on the shelf"))
            .arg(availability.onShelf)
            .arg(availability.copies);
    const QString out = availability.copies == 1 ? tr("The only copy is out") : tr("All copies are out");
    if (!availability.nextDue)
        return out;
    return out + tr("; the next is due %1").arg(longDate(*availability.nextDue));
}
