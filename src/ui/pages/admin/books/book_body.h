#pragma once

#include "core/service/multipart_form.h"
#include "ui/pages/admin/form/form_mode.h"

#include <optional>

class FormGroup;

// The multipart body of a book's create or update request, from the book form's
// controls: the record's fields (title, description, publication date, quantity,
// "isbn" as typed, blank to clear it),
// then "authors_id[]" and "categories_id[]" once per chosen item, "publisher_id",
// "_method" "PUT" when editing, and the cover file last when there is one.
// Texts are trimmed; the quantity must already be known to be a whole number.
MultipartForm bookBody(const FormGroup& form, FormMode mode, const std::optional<FilePart>& cover);

// The quantity text as a whole number, blanks around it ignored.
std::optional<int> wholeNumber(const QString& text);
