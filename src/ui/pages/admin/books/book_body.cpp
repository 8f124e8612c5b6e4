/*
 * Turns the book read from the form into the multipart request that stores or updates it. The
 * plain fields go through the record's own JSON, while relations, cover and ISBN are set one by
 * one.
 */
#include "ui/pages/admin/books/book_body.h"

#include "models/book.h"

namespace {

// A missing list and an empty one both give no ids, and items without an id are skipped: ids 4,
// none, 9 give {4, 9}.
template <class Item> std::vector<int> idsOf(const std::optional<std::vector<Item>>& items)
{
    std::vector<int> ids;
    if (items)
        for (const Item& item : *items)
            if (item.id)
                ids.push_back(*item.id);
    return ids;
}

}  // namespace

MultipartForm bookBody(const Book& book, FormMode mode, const std::optional<FilePart>& cover)
{
    // The chosen items travel as ids of their own, not inside the record's JSON.
    Book fields;
    // A fresh Book carries only these four, so the relations and the ISBN cannot slip in through
    // toJson().
    fields.title = book.title;
    fields.description = book.description;
    fields.quantity = book.quantity;
    fields.publishedAt = book.publishedAt;

    MultipartForm body = MultipartForm::fromJson(fields.toJson());
    body.set(QStringLiteral("thumbnail"),
        cover ? MultipartForm::Value(*cover) : MultipartForm::Value(MultipartForm::Absent{}));
    body.set(QStringLiteral("authors_id[]"), idsOf(book.authors));
    body.set(QStringLiteral("categories_id[]"), idsOf(book.categories));
    if (book.publisher && book.publisher->id)
        body.set(QStringLiteral("publisher_id"), *book.publisher->id);
    else
        body.set(QStringLiteral("publisher_id"), MultipartForm::Value(MultipartForm::Absent{}));
    // Always sent: a blank field clears the book's number.
    body.set(QStringLiteral("isbn"), book.isbn.value_or(QString()));
    if (mode == FormMode::Edit)
        body.set(QStringLiteral("_method"), QStringLiteral("PUT"));
    return body;
}
