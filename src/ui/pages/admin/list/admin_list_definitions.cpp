// The six administration list pages as data: their texts, paths, columns and the
// record-to-row rule of each kind. The requests are written once over the family.
#include "core/helper/string_extension.h"
#include "core/repositories/admin_collection.h"
#include "core/repositories/admin_families.h"
#include "core/repositories/book_service.h"
#include "core/repositories/page_sizes.h"
#include "core/service/failures.h"
#include "ui/pages/admin/list/admin_list_definition.h"
#include "ui/widgets/custom_datatable/lend_due_column.h"

#include <functional>
#include <stdexcept>

namespace {

using Type = ColumnType;
namespace field = AdminField;

// A missing value becomes an invalid QVariant, so the cell stays empty instead of showing a 0 that
// looks real.
QVariant optionalValue(const auto& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// Unlike optionalValue(), this turns a missing text into an empty string, so text cells always
// hold a string.
QString textOf(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

// A record the rows cannot show fails the whole load, like a failed request.
[[noreturn]] void unusable(const char* why)
{
    // It is reached only while a request coroutine runs, so the exception is kept in the task and
    // comes out where that task is awaited.
    throw std::runtime_error(why);
}

// A column of one kind of record: how the table shows it, and how a record fills its
// cell. The column's field key is written once, here; the row of a record is made
// from the same list, so no cell can be missing or under another key.
template <class Record> struct RecordColumn {
    DatatableColumn shown;
    // Called once for each record by rowsOf(). It may throw, and then no row of that reply is
    // delivered.
    std::function<QVariant(const Record&)> cell;
};

template <class Record> using RecordColumns = QList<RecordColumn<Record>>;

// The title is read as Latin-1, so a title with characters outside that set would come out
// garbled.
template <class Record>
RecordColumn<Record> column(const char* title, const QString& key, Type type, int width,
    std::function<QVariant(const Record&)> cell, bool hidden = false)
{
    return {{.title = QString::fromLatin1(title), .field = key, .type = type, .width = width, .hidden = hidden},
        std::move(cell)};
}

// A record without an id gets an invalid cell. For users and lends, whose key is the id,
// destroyRecord() later refuses such a row.
template <class Record> RecordColumn<Record> idColumn()
{
    return column<Record>("ID", field::id, Type::Number, 70, [](const Record& r) { return optionalValue(r.id); });
}

// The column is hidden but its cell is still filled: books, categories, authors and publishers are
// edited and deleted by the slug read from it.
template <class Record> RecordColumn<Record> slugColumn()
{
    return column<Record>(
        "Slug", field::slug, Type::Text, DatatableColumn::defaultWidth,
        [](const Record& r) { return QVariant(textOf(r.slug)); }, true);
}

// Declared without a general body, so a record kind lacking its own version fails to link instead
// of showing an empty table. Each version must be declared before the first code that uses it for
// that kind, which is why they all stand above shownColumns() and rowsOf().
template <class Record> const RecordColumns<Record>& recordColumns();

template <> const RecordColumns<Book>& recordColumns<Book>()
{
    static const RecordColumns<Book> all{idColumn<Book>(),
        column<Book>("Title", field::title, Type::Text, 600, [](const Book& b) { return QVariant(textOf(b.title)); }),
        slugColumn<Book>(), column<Book>("Published At", field::publishedAt, Type::Date, 270, [](const Book& b) {
            // Only the date part goes into the cell; a book without one gets an invalid cell.
            return b.publishedAt ? QVariant(b.publishedAt->date()) : QVariant();
        })};
    return all;
}

// Categories, authors and publishers show the same three cells.
template <class Named> RecordColumns<Named> namedColumns()
{
    // 870 is the 600 + 270 of a book's title and date, and also the 385 + 385 + 100 of a user's
    // cells. With the id's 70, the visible data columns of these lists all come to 940.
    return {idColumn<Named>(),
        column<Named>("Name", field::name, Type::Text, 870, [](const Named& r) { return QVariant(textOf(r.name)); }),
        slugColumn<Named>()};
}
template <> const RecordColumns<CategoryModel>& recordColumns<CategoryModel>()
{
    static const RecordColumns<CategoryModel> all = namedColumns<CategoryModel>();
    return all;
}
template <> const RecordColumns<Author>& recordColumns<Author>()
{
    static const RecordColumns<Author> all = namedColumns<Author>();
    return all;
}
template <> const RecordColumns<Publisher>& recordColumns<Publisher>()
{
    static const RecordColumns<Publisher> all = namedColumns<Publisher>();
    return all;
}

template <> const RecordColumns<User>& recordColumns<User>()
{
    static const RecordColumns<User> all{idColumn<User>(),
        column<User>("Name", field::name, Type::Text, 385, [](const User& u) { return QVariant(textOf(u.name)); }),
        column<User>("Email", field::email, Type::Text, 385, [](const User& u) { return QVariant(textOf(u.email)); }),
        column<User>("Role", field::role, Type::Text, 100,
            [](const User& u) { return QVariant(u.role && u.role->name ? toCapitalized(*u.role->name) : QString()); })};
    return all;
}

template <> const RecordColumns<Lend>& recordColumns<Lend>()
{
    // The borrower's name and the book's title reuse the shared name and title keys. Since the
    // lend definition has name as its nameField, the delete question reads "Do you want to delete
    // Ann's lend?". A lend without its user or book still gets a row, with an empty text in that
    // cell.
    static const RecordColumns<Lend> all{idColumn<Lend>(),
        column<Lend>("Name", field::name, Type::Text, 200,
            [](const Lend& l) { return QVariant(l.user && l.user->name ? *l.user->name : QString()); }),
        column<Lend>("Book", field::title, Type::Text, 450,
            [](const Lend& l) { return QVariant(l.book && l.book->title ? *l.book->title : QString()); }),
        column<Lend>("Finish Date", field::finishDate, Type::Date, 150,
            [](const Lend& l) { return l.finishDate ? QVariant(*l.finishDate) : QVariant(); }),
        column<Lend>("Returned", field::returned, Type::Text, 110,
            [](const Lend& l) {
                // The page decides from this cell whether the Return button does anything, so a
                // missing flag must not pass for either answer.
                if (!l.returned)
                    unusable("A lend without its returned flag cannot be listed.");
                return QVariant(*l.returned ? AdminField::yes : AdminField::no);
            }),
        // Late or due soon as of the desk's date when the page came in.
        RecordColumn<Lend>{lendDueColumn(120), [](const Lend& l) { return lendDueCell(l, QDate::currentDate()); }}};
    return all;
}

// Keeps the order of recordColumns(), hidden columns included; the page puts its own column after
// these.
template <class Record> QList<DatatableColumn> shownColumns()
{
    QList<DatatableColumn> shown;
    for (const RecordColumn<Record>& column : recordColumns<Record>())
        shown.append(column.shown);
    return shown;
}

template <class Record> QList<DatatableRow> rowsOf(const Pagination<Record>& page)
{
    const RecordColumns<Record>& columns = recordColumns<Record>();
    QList<DatatableRow> rows;
    rows.reserve(qsizetype(page.records.size()));
    for (const Record& record : page.records) {
        DatatableRow row;
        // Cells are stored by field key, not by position, so the page can read them back through
        // the AdminField names whatever the column order.
        for (const RecordColumn<Record>& column : columns)
            row.setCell(column.shown.field, column.cell(record));
        rows.push_back(std::move(row));
    }
    return rows;
}

template <class Family> QCoro::Task<DatatableResponse> fetchPage(ServiceSettings settings, int page)
{
    // The collection is a temporary, but it lives to the end of the full expression and so through
    // the wait. The settings may be moved because this coroutine owns its copy and uses it once.
    const auto reply = co_await AdminCollection<Family>(std::move(settings)).fetch(PageSize::list, page);
    // The second value marks the last page: page 3 of 3 gives true, page 2 of 3 gives false.
    co_return DatatableResponse{rowsOf(reply), reply.currentPage == reply.totalPage};
}

template <class Family> QCoro::Task<QList<DatatableRow>> searchFamily(ServiceSettings settings, QString keyword)
{
    // The branch not taken is never compiled for the family, so a collection that cannot search
    // needs no search() at all. Both branches end in rowsOf(), so found rows have the same cells
    // as listed ones.
    if constexpr (Family::searchable) {
        co_return rowsOf(co_await AdminCollection<Family>(std::move(settings)).search(keyword));
    } else {
        // Books are searched in the catalogue.
        co_return rowsOf(co_await BookService(std::move(settings)).search(keyword, 1, PageSize::whole));
    }
}

template <class Family> QCoro::Task<void> destroyRecord(ServiceSettings settings, QVariant key)
{
    // The family's key type decides how the cell is read: an int key has to convert, other keys
    // are sent as text.
    if constexpr (std::is_same_v<typename Family::Key, int>) {
        bool ok = false;
        const int id = key.toInt(&ok);
        // An invalid or non-numeric cell stops here, before a request for id 0 could be sent.
        if (!ok)
            unusable("The record has no id.");
        co_await AdminCollection<Family>(std::move(settings)).destroy(id);
    } else {
        co_await AdminCollection<Family>(std::move(settings)).destroy(key.toString());
    }
}

// The columns and the requests of a family, written once over the family.
template <class Family> AdminListDefinition ofFamily(AdminListDefinition definition)
{
    // These four members are overwritten whatever the caller passed; the texts, paths and key
    // fields are kept. Columns and rows come from the same Record type, so they cannot drift
    // apart.
    definition.columns = shownColumns<typename Family::Record>();
    definition.fetch = &fetchPage<Family>;
    definition.search = &searchFamily<Family>;
    definition.destroy = &destroyRecord<Family>;
    return definition;
}

const std::vector<AdminListDefinition>& definitions()
{
    // Built once, at the first call, and const from then on. The vector never grows, so pointers
    // to its elements hold until the program ends.
    static const std::vector<AdminListDefinition> all{
        ofFamily<AdminBookFamily>({
            .screen = Screen::AdminBook,
            .title = QStringLiteral("Books Data"),
            .addLabel = QStringLiteral("Add Books"),
            .childPath = QStringLiteral("/books"),
            .keyField = field::slug,
            .nameField = field::title,
            .deleteSuffix = QStringLiteral("?"),
        }),
        ofFamily<AdminCategoryFamily>({
            .screen = Screen::AdminCategory,
            .title = QStringLiteral("Category Data"),
            .addLabel = QStringLiteral("Add Category"),
            .childPath = QStringLiteral("/categories"),
            .keyField = field::slug,
            .nameField = field::name,
            .deleteSuffix = QStringLiteral("?"),
        }),
        ofFamily<AdminAuthorFamily>({
            .screen = Screen::AdminAuthor,
            .title = QStringLiteral("Author Data"),
            .addLabel = QStringLiteral("Add Author"),
            .childPath = QStringLiteral("/authors"),
            .keyField = field::slug,
            .nameField = field::name,
            .deleteSuffix = QStringLiteral("?"),
        }),
        ofFamily<AdminPublisherFamily>({
            .screen = Screen::AdminPublisher,
            .title = QStringLiteral("Publisher Data"),
            .addLabel = QStringLiteral("Add Publisher"),
            .childPath = QStringLiteral("/publishers"),
            .keyField = field::slug,
            .nameField = field::name,
            .deleteSuffix = QStringLiteral("?"),
        }),
        ofFamily<AdminUserFamily>({
            .screen = Screen::AdminUser,
            .title = QStringLiteral("User Data"),
            .addLabel = QStringLiteral("Add User"),
            .childPath = QStringLiteral("/users"),
            .keyField = field::id,
            .nameField = field::name,
            .deleteSuffix = QStringLiteral("?"),
        }),
        ofFamily<AdminLendFamily>({
            .screen = Screen::AdminLend,
            .title = QStringLiteral("Lend Data"),
            .addLabel = QStringLiteral("Add Lend"),
            .childPath = QStringLiteral("/lends"),
            .keyField = field::id,
            .nameField = field::name,
            .deleteSuffix = QStringLiteral("'s lend?"),
            .returnsLends = true,
        }),
    };
    return all;
}

}  // namespace

const AdminListDefinition* adminListDefinition(Screen screen)
{
    // Loops by reference, since the address handed out must be that of the stored element and not
    // of a copy.
    for (const AdminListDefinition& definition : definitions())
        if (definition.screen == screen)
            return &definition;
    return nullptr;
}
