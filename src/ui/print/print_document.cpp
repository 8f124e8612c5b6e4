/*
 * Builds a page size in millimetres; ExactMatch prevents snapping to a nearby standard size.
 */
#include "print_document.h"

QPageSize exactPageSize(QSizeF sizeMm, const QString& name)
{
    return QPageSize(sizeMm, QPageSize::Millimeter, name, QPageSize::ExactMatch);
}
