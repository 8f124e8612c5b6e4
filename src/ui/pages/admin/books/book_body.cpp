#include "ui/pages/admin/books/book_body.h"

#include "core/form/form_group.h"
#include "models/records.h"
#include "ui/pages/admin/form/item_text.h"

namespace {

std::vector<int> itemIds(const FormControl& control)
{
    std::vector<int> ids;
    if (const auto* items = std::get_if<QStringList>(&control.value()))
        for (const QString& item : *items)
            if (const auto id = ItemText::id(item))
                ids.push_back(*id);
    return ids;
}

}  // namespace

std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

MultipartForm bookBody(const FormGroup& form, FormMode mode, const std::optional<FilePart>& cover)
{
    auto control = [&form](const char* name) { return form.control(QString::fromLatin1(name)); };
    Book book;
    book.title = control("book_title")->text().trimmed();
    book.description = control("book_description")->text().trimmed();
    book.quantity = wholeNumber(control("book_quantity")->text());
    if (const auto* day = std::get_if<DateTime>(&control("book_published_at")->value()))
        book.publishedAt = *day;

    MultipartForm body = MultipartForm::fromJson(book.toJson());
    body.set(QStringLiteral("thumbnail"),
        cover ? MultipartForm::Value(*cover) : MultipartForm::Value(MultipartForm::Absent{}));
    body.set(QStringLiteral("authors_id[]"), itemIds(*control("book_authors")));
    body.set(QStringLiteral("categories_id[]"), itemIds(*control("book_categories")));
    if (const auto publisher = ItemText::id(control("book_publishers")->text()))
        body.set(QStringLiteral("publisher_id"), *publisher);
    else
        body.set(QStringLiteral("publisher_id"), MultipartForm::Value(MultipartForm::Absent{}));
    // Always sent: a blank field clears the book's number.
    body.set(QStringLiteral("isbn"), control("book_isbn")->text().trimmed());
    if (mode == FormMode::Edit)
        body.set(QStringLiteral("_method"), QStringLiteral("PUT"));
    return body;
}
