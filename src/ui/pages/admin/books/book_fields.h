#pragma once

#include "models/book.h"
#include "ui/pages/admin/form/record_fields.h"

// The book form's controls and the book's fields they show: title, description,
// quantity, ISBN, publication date, authors, categories, publisher. The selects hold
// "12. Name" items; read back, a chosen author, category or publisher is its id. The
// cover is a picked file, not a field of the record, and is not among them.
const RecordFields<Book>& bookFields();

// The quantity text as a whole number, blanks around it ignored.
std::optional<int> wholeNumber(const QString& text);
