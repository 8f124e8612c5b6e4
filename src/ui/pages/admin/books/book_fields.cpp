/*
 * Holds one table that pairs each form control with two functions: one turns the book's field into
 * the control's value, the other reads the control back into a book. BookFormScreen uses the same
 * table to fill the form and to read it for saving, so a field added here works in both
 * directions. A field the book lacks gives no value.
 */
#include "ui/pages/admin/books/book_fields.h"

#include "core/form/book_controls.h"
#include "ui/pages/admin/form/item_text.h"

namespace {

template <class Item> QStringList itemTexts(const std::vector<Item>& records)
{
    QStringList items;
    for (const Item& record : records)
        items.append(ItemText::of(record.id, record.name));
    return items;
}

// The chosen items of a multiple select, as records that carry their id.
template <class Item> std::vector<Item> chosenItems(const FormControl& control)
{
    // A control that holds no string list gives an empty result, and an item without a readable id
    // is dropped. "12. Name" becomes a record with id 12 and no name, which is enough because
    // bookBody() sends ids only.
    std::vector<Item> chosen;
    if (const auto* items = std::get_if<QStringList>(&control.value()))
        for (const QString& item : *items)
            if (const auto id = ItemText::id(item)) {
                Item record;
                record.id = *id;
                chosen.push_back(std::move(record));
            }
    return chosen;
}

// A multiple select of the book's authors or categories.
template <class Item> RecordField<Book> itemsField(QString controlName, std::optional<std::vector<Item>> Book::*member)
{
    return {std::move(controlName),
        [member](const Book& book) -> std::optional<FormValue> {
            // A list the book does not carry gives no value, while a list that is present but
            // empty gives an empty selection.
            if (const auto& items = book.*member)
                return FormValue(itemTexts(*items));
            return std::nullopt;
        },
        [member](const FormControl& control, Book& book) { book.*member = chosenItems<Item>(control); }};
}

RecordFields<Book> makeBookFields()
{
    return {
        textField<Book>(BookControl::title, &Book::title),
        textField<Book>(BookControl::description, &Book::description),
        {BookControl::quantity,
            [](const Book& book) -> std::optional<FormValue> {
                if (book.quantity)
                    return FormValue(QString::number(*book.quantity));
                return std::nullopt;
            },
            [](const FormControl& control, Book& book) { book.quantity = wholeNumber(control.text()); }},
        // Read back even when blank: an empty number clears the book's.
        textField<Book>(BookControl::isbn, &Book::isbn),
        {BookControl::publishedAt,
            [](const Book& book) -> std::optional<FormValue> {
                if (book.publishedAt)
                    return FormValue(*book.publishedAt);
                return std::nullopt;
            },
            [](const FormControl& control, Book& book) {
                // A control without a date leaves the book's date as it was.
                if (const auto* day = std::get_if<DateTime>(&control.value()))
                    book.publishedAt = *day;
            }},
        itemsField<Author>(BookControl::authors, &Book::authors),
        itemsField<CategoryModel>(BookControl::categories, &Book::categories),
        {BookControl::publishers,
            [](const Book& book) -> std::optional<FormValue> {
                if (book.publisher)
                    return FormValue(ItemText::of(book.publisher->id, book.publisher->name));
                return std::nullopt;
            },
            [](const FormControl& control, Book& book) {
                // This select holds one item, so it is read as text and not as a list. Without an
                // id in it the publisher is left alone, and a book without one makes bookBody()
                // mark "publisher_id" as absent.
                if (const auto id = ItemText::id(control.text())) {
                    Publisher publisher;
                    publisher.id = *id;
                    book.publisher = publisher;
                }
            }},
    };
}

}  // namespace

const RecordFields<Book>& bookFields()
{
    // Built at the first call and kept for the rest of the program, so callers may hold the
    // reference.
    static const RecordFields<Book> fields = makeBookFields();
    return fields;
}

std::optional<int> wholeNumber(const QString& text)
{
    // toInt() reports through ok, since 0 is also a valid quantity: " 12 " gives 12, while "",
    // "2.5" and a number too large for int give nothing.
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}
