#pragma once

#include "models/copy.h"
#include "ui/print/print_items.h"

#include <vector>

// The labels of a book's copies, lost ones left out; `title` stands in where a copy names no book.
QList<LabelItem> labelsOfCopies(const std::vector<Copy>& copies, const QString& title = {});
