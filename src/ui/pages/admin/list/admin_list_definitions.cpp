// The six administration list pages as data: their texts, paths, columns and the
// record-to-row rule of each kind. The requests are written once over the family.
#include "core/helper/string_extension.h"
#include "core/repositories/admin_collection.h"
#include "core/repositories/admin_families.h"
#include "core/repositories/book_service.h"
#include "core/service/failures.h"
#include "ui/pages/admin/list/admin_list_definition.h"

#include <stdexcept>

namespace {

using Type = ColumnType;

QVariant optionalValue(const auto& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// A record the rows cannot show fails the whole load, like a failed request.
[[noreturn]] void unusable(const char* why)
{
    throw std::runtime_error(why);
}

DatatableRow rowOf(const Book& book)
{
    return {{QStringLiteral("id"), optionalValue(book.id)}, {QStringLiteral("title"), book.title.value_or(QString())},
        {QStringLiteral("slug"), book.slug.value_or(QString())},
        {QStringLiteral("published_at"), book.publishedAt ? QVariant(book.publishedAt->date()) : QVariant()}};
}

template <class Named> DatatableRow namedRowOf(const Named& record)
{
    return {{QStringLiteral("id"), optionalValue(record.id)}, {QStringLiteral("name"), record.name.value_or(QString())},
        {QStringLiteral("slug"), record.slug.value_or(QString())}};
}
DatatableRow rowOf(const CategoryModel& record)
{
    return namedRowOf(record);
}
DatatableRow rowOf(const Author& record)
{
    return namedRowOf(record);
}
DatatableRow rowOf(const Publisher& record)
{
    return namedRowOf(record);
}

DatatableRow rowOf(const User& user)
{
    const QString role = user.role && user.role->name ? toCapitalized(*user.role->name) : QString();
    return {{QStringLiteral("id"), optionalValue(user.id)}, {QStringLiteral("name"), user.name.value_or(QString())},
        {QStringLiteral("email"), user.email.value_or(QString())}, {QStringLiteral("role"), role}};
}

DatatableRow rowOf(const Lend& lend)
{
    if (!lend.returned)
        unusable("A lend without its returned flag cannot be listed.");
    const QString name = lend.user && lend.user->name ? *lend.user->name : QString();
    const QString title = lend.book && lend.book->title ? *lend.book->title : QString();
    return {{QStringLiteral("id"), optionalValue(lend.id)}, {QStringLiteral("name"), name},
        {QStringLiteral("title"), title},
        {QStringLiteral("returned"), *lend.returned ? QStringLiteral("Yes") : QStringLiteral("No")}};
}

template <class Record> QList<DatatableRow> rowsOf(const Pagination<Record>& page)
{
    QList<DatatableRow> rows;
    rows.reserve(qsizetype(page.records.size()));
    for (const Record& record : page.records)
        rows.push_back(rowOf(record));
    return rows;
}

template <class Family> QCoro::Task<DatatableResponse> fetchPage(ServiceSettings settings, int page)
{
    const auto reply = co_await AdminCollection<Family>(std::move(settings)).fetch(listPageSize, page);
    co_return DatatableResponse{rowsOf(reply), reply.currentPage == reply.totalPage};
}

template <class Family> QCoro::Task<QList<DatatableRow>> searchFamily(ServiceSettings settings, QString keyword)
{
    if constexpr (Family::searchable) {
        co_return rowsOf(co_await AdminCollection<Family>(std::move(settings)).search(keyword));
    } else {
        // Books are searched in the catalogue.
        co_return rowsOf(co_await BookService(std::move(settings)).search(keyword, 1, listSearchSize));
    }
}

template <class Family> QCoro::Task<void> destroyRecord(ServiceSettings settings, QVariant key)
{
    if constexpr (std::is_same_v<typename Family::Key, int>) {
        bool ok = false;
        const int id = key.toInt(&ok);
        if (!ok)
            unusable("The record has no id.");
        co_await AdminCollection<Family>(std::move(settings)).destroy(id);
    } else {
        co_await AdminCollection<Family>(std::move(settings)).destroy(key.toString());
    }
}

template <class Family> AdminListDefinition withRequests(AdminListDefinition definition)
{
    definition.fetch = &fetchPage<Family>;
    definition.search = &searchFamily<Family>;
    definition.destroy = &destroyRecord<Family>;
    return definition;
}

DatatableColumn column(const char* title, const char* field, Type type, int width, bool hidden = false)
{
    return {.title = QString::fromLatin1(title),
        .field = QString::fromLatin1(field),
        .type = type,
        .width = width,
        .hidden = hidden};
}

DatatableColumn idColumn()
{
    return column("ID", "id", Type::Number, 70);
}

QList<DatatableColumn> namedColumns()
{
    return {idColumn(), column("Name", "name", Type::Text, 870),
        column("Slug", "slug", Type::Text, DatatableColumn::defaultWidth, true)};
}

const std::vector<AdminListDefinition>& definitions()
{
    static const std::vector<AdminListDefinition> all{
        withRequests<AdminBookFamily>({
            .screen = Screen::AdminBook,
            .title = QStringLiteral("Books Data"),
            .addLabel = QStringLiteral("Add Books"),
            .childPath = QStringLiteral("/books"),
            .keyField = QStringLiteral("slug"),
            .nameField = QStringLiteral("title"),
            .deleteSuffix = QStringLiteral("?"),
            .columns = {idColumn(), column("Title", "title", Type::Text, 600),
                column("Slug", "slug", Type::Text, 200, true), column("Published At", "published_at", Type::Date, 270)},
        }),
        withRequests<AdminCategoryFamily>({
            .screen = Screen::AdminCategory,
            .title = QStringLiteral("Category Data"),
            .addLabel = QStringLiteral("Add Category"),
            .childPath = QStringLiteral("/categories"),
            .keyField = QStringLiteral("slug"),
            .nameField = QStringLiteral("name"),
            .deleteSuffix = QStringLiteral("?"),
            .columns = namedColumns(),
        }),
        withRequests<AdminAuthorFamily>({
            .screen = Screen::AdminAuthor,
            .title = QStringLiteral("Author Data"),
            .addLabel = QStringLiteral("Add Author"),
            .childPath = QStringLiteral("/authors"),
            .keyField = QStringLiteral("slug"),
            .nameField = QStringLiteral("name"),
            .deleteSuffix = QStringLiteral("?"),
            .columns = namedColumns(),
        }),
        withRequests<AdminPublisherFamily>({
            .screen = Screen::AdminPublisher,
            .title = QStringLiteral("Publisher Data"),
            .addLabel = QStringLiteral("Add Publisher"),
            .childPath = QStringLiteral("/publishers"),
            .keyField = QStringLiteral("slug"),
            .nameField = QStringLiteral("name"),
            .deleteSuffix = QStringLiteral("?"),
            .columns = namedColumns(),
        }),
        withRequests<AdminUserFamily>({
            .screen = Screen::AdminUser,
            .title = QStringLiteral("User Data"),
            .addLabel = QStringLiteral("Add User"),
            .childPath = QStringLiteral("/users"),
            .keyField = QStringLiteral("id"),
            .nameField = QStringLiteral("name"),
            .deleteSuffix = QStringLiteral("?"),
            .columns = {idColumn(), column("Name", "name", Type::Text, 385), column("Email", "email", Type::Text, 385),
                column("Role", "role", Type::Text, 100)},
        }),
        withRequests<AdminLendFamily>({
            .screen = Screen::AdminLend,
            .title = QStringLiteral("Lend Data"),
            .addLabel = QStringLiteral("Add Lend"),
            .childPath = QStringLiteral("/lends"),
            .keyField = QStringLiteral("id"),
            .nameField = QStringLiteral("name"),
            .deleteSuffix = QStringLiteral("'s lend?"),
            .returnsLends = true,
            .columns = {idColumn(), column("Name", "name", Type::Text, 200), column("Book", "title", Type::Text, 450),
                column("Returned", "returned", Type::Text, 110)},
        }),
    };
    return all;
}

}  // namespace

const AdminListDefinition* adminListDefinition(Screen screen)
{
    for (const AdminListDefinition& definition : definitions())
        if (definition.screen == screen)
            return &definition;
    return nullptr;
}
