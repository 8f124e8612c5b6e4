#pragma once

#include "core/service/multipart_form.h"
#include "ui/pages/admin/form/form_mode.h"

#include <optional>

struct Book;

// The multipart body of a book's create or update request, from the book as the form
// reads it (bookFields()): the record's fields (title, description, publication date,
// quantity), then "authors_id[]" and "categories_id[]" once per chosen item,
// "publisher_id", "isbn" (always, blank to clear it), "_method" "PUT" when editing,
// and the cover file last when there is one.
MultipartForm bookBody(const Book& book, FormMode mode, const std::optional<FilePart>& cover);
