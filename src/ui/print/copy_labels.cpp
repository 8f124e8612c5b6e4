/*
 * Makes one label per copy that is not lost, in the given order; an empty book title also gives
 * `title`.
 */
#include "ui/print/copy_labels.h"

QList<LabelItem> labelsOfCopies(const std::vector<Copy>& copies, const QString& title)
{
    QList<LabelItem> labels;
    for (const Copy& copy : copies)
        if (copy.status != Copy::Status::Lost)
            labels.append({copy.barcode, copy.book && !copy.book->title.isEmpty() ? copy.book->title : title,
                copy.shelf.value_or(QString())});
    return labels;
}
