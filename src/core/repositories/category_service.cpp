/*
 * Fetches categories from the service and turns each reply into records. The list call needs its
 * own page reader, because a listed category carries its books as a bare list. The single-category
 * call gets a page envelope there and uses the shared reader.
 */
#include "core/repositories/category_service.h"

#include "core/service/path_segment.h"
#include "core/service/reply_shapes.h"

namespace {

// CategoryModel::fromJson also serves show, where "books" is an envelope. The bare list is
// therefore read on its own, taken out of a copy of the object, and attached afterwards.
CategoryModel readListedCategory(const Json& object)
{
    const JsonReader r(object, "category");
    const Json* books = r.find("books");
    if (!books)
        r.fail("books", "is missing");
    std::vector<Book> list = r.readList<Book>(*books, "books");
    Json rest = object;
    rest.erase("books");
    CategoryModel category = CategoryModel::fromJson(rest);
    category.books = Pagination<Book>{1, 1, 5, std::move(list)};
    return category;
}

}  // namespace

Pagination<CategoryModel> CategoryService::readCategoryPage(const Reply& reply)
{
    const Json& envelope = replyData(reply);
    const JsonReader r(envelope, "page");
    const Json* list = r.find("data");
    // Checked before the loop, which goes on to dereference the pointer; an empty list passes and
    // gives a page without categories.
    if (!list || !list->is_array())
        r.fail("data", "must be a list");
    std::vector<CategoryModel> categories;
    categories.reserve(list->size());
    for (const Json& object : *list)
        categories.push_back(readListedCategory(object));
    return Pagination<CategoryModel>::fromJson(envelope, std::move(categories));
}

QCoro::Task<Pagination<CategoryModel>> CategoryService::fetch(int page)
{
    return unpack(
        get(QStringLiteral("/categories"), {{QStringLiteral("page"), QString::number(page)}}), &readCategoryPage);
}

QCoro::Task<CategoryModel> CategoryService::show(int page, const QString& slug)
{
    return unpack(
        get(QStringLiteral("/categories/") + pathSegment(slug), {{QStringLiteral("page"), QString::number(page)}}),
        &recordWithBooksReply<CategoryModel>);
}
