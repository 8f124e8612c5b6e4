// The administration kinds, one row each. Adding a kind is a row here, its record
// (models/), its service family (core/repositories/admin_families.h) and its form.
#include "core/helper/string_extension.h"
#include "core/repositories/admin_families.h"
#include "core/repositories/book_service.h"
#include "ui/pages/admin/books/book_form_screen.h"
#include "ui/pages/admin/category/name_form_screen.h"
#include "ui/pages/admin/kinds/admin_kind.h"
#include "ui/pages/admin/kinds/record_columns.h"
#include "ui/pages/admin/lend/lend_form_screen.h"
#include "ui/pages/admin/lend/overdue_list.h"
#include "ui/pages/admin/user/user_form_screen.h"
#include "ui/pages/user/lend/lend_due_column.h"
#include "ui/widgets/support/material_icons.h"

namespace {

using Type = ColumnType;
namespace field = AdminField;

// The books list's columns. Each cell is worked out from a Book by its own lambda, while the field
// constant is the column's key; the books row below uses field::title again as its nameField, so
// the two must stay the same constant.
RecordColumns<Book> bookColumns()
{
    // The published cell keeps the day and drops the time. A book without a date gives an invalid
    // QVariant, so the cell holds no value instead of a made-up day.
    return {idColumn<Book>(),
        recordColumn<Book>("Title", field::title, Type::Text, 480, [](const Book& b) { return textCell(b.title); }),
        recordColumn<Book>("ISBN", field::isbn, Type::Text, 180, [](const Book& b) { return textCell(b.isbn); }),
        recordColumn<Book>("Published At", field::publishedAt, Type::Date, 270,
            [](const Book& b) { return b.publishedAt ? QVariant(b.publishedAt->date()) : QVariant(); })};
}

// Categories, authors and publishers show the same two cells.
template <class Named> RecordColumns<Named> namedColumns()
{
    // Named can be any record that idColumn accepts and whose name textCell can take; below it is
    // CategoryModel, Author and Publisher. A kind that needs one more column wants its own
    // function, since a change here reaches those three lists.
    return {idColumn<Named>(),
        recordColumn<Named>("Name", field::name, Type::Text, 870, [](const Named& r) { return textCell(r.name); })};
}

// The users list's columns. The Card column's key, field::card, is named again in the users row's
// circulationFields, so a change of key has to be made in both places.
RecordColumns<User> userColumns()
{
    // The role is optional and so is its name, so both are tested before the name is read; a user
    // lacking either shows an empty role. A role named "admin" is shown as "Admin".
    return {idColumn<User>(),
        recordColumn<User>("Name", field::name, Type::Text, 385, [](const User& u) { return textCell(u.name); }),
        recordColumn<User>("Email", field::email, Type::Text, 385, [](const User& u) { return textCell(u.email); }),
        recordColumn<User>("Role", field::role, Type::Text, 100,
            [](const User& u) { return QVariant(u.role && u.role->name ? toCapitalized(*u.role->name) : QString()); }),
        recordColumn<User>("Card", field::card, Type::Text, 150, [](const User& u) { return textCell(u.card); })};
}

// The lends list's columns, drawn from the lend and from the user and book nested in it. A missing
// user, book, name or title leaves that cell as empty text, but a missing returned flag is treated
// as an unusable record.
RecordColumns<Lend> lendColumns()
{
    // The last column takes its definition from lendDueColumn, so it is put together as a
    // RecordColumn directly instead of through recordColumn. Its lambda asks for the current date
    // when it runs: these columns are built once and kept, so a date captured here would go stale
    // in a program left open past midnight.
    return {idColumn<Lend>(),
        recordColumn<Lend>("Name", field::name, Type::Text, 200,
            [](const Lend& l) { return QVariant(l.user && l.user->name ? *l.user->name : QString()); }),
        recordColumn<Lend>("Book", field::title, Type::Text, 450,
            [](const Lend& l) { return QVariant(l.book && l.book->title ? *l.book->title : QString()); }),
        recordColumn<Lend>("Finish Date", field::finishDate, Type::Date, 150,
            [](const Lend& l) { return l.finishDate ? QVariant(*l.finishDate) : QVariant(); }),
        recordColumn<Lend>("Returned", field::returned, Type::Text, 110,
            [](const Lend& l) {
                // Showing "no" for an unknown flag would claim the book is still out, so the
                // record is refused instead. The line below dereferences the flag and relies on
                // this call not coming back.
                if (!l.returned)
                    unusableRecord("A lend without its returned flag cannot be listed.");
                return QVariant(*l.returned ? AdminField::yes : AdminField::no);
            }),
        // Late or due soon as of the desk's date when the page came in.
        RecordColumn<Lend>{lendDueColumn(120), [](const Lend& l) { return lendDueCell(l, QDate::currentDate()); }}};
}

// Words a hold's state with the one detail that matters at that stage: the place in the queue
// while waiting, the last pickup day once ready. The comparisons are exact and case-sensitive,
// against the same lower-case words that the holds row's isRemovable tests.
QString holdStateCell(const Hold& hold)
{
    // A waiting hold at position 3 reads "Waiting (3)". Without a position this test fails, and so
    // does the next, so the hold ends at the last line as plain "Waiting".
    if (hold.status == QStringLiteral("waiting") && hold.position)
        return QStringLiteral("Waiting (%1)").arg(*hold.position);
    if (hold.status == QStringLiteral("ready") && hold.pickupUntil)
        return QStringLiteral("Ready until %1").arg(hold.pickupUntil->toString(Qt::ISODate));
    // Reached by a waiting or ready hold that lacks its detail and by any other status, so a
    // status this function does not know is still shown, by its own word.
    return toCapitalized(hold.status);
}

// The holds list's columns. The user's name and the book's title are read as soon as the user or
// book is there, while the card is optional in itself and gets a second test.
RecordColumns<Hold> holdColumns()
{
    // The placed time is text, and its first ten characters are the day: "2024-05-09T14:30:00"
    // becomes "2024-05-09". This relies on the text starting with an ISO date.
    return {idColumn<Hold>(),
        recordColumn<Hold>("Name", field::name, Type::Text, 220,
            [](const Hold& h) { return QVariant(h.user ? h.user->name : QString()); }),
        recordColumn<Hold>("Card", field::card, Type::Text, 120,
            [](const Hold& h) { return QVariant(h.user && h.user->card ? *h.user->card : QString()); }),
        recordColumn<Hold>("Book", field::title, Type::Text, 380,
            [](const Hold& h) { return QVariant(h.book ? h.book->title : QString()); }),
        recordColumn<Hold>(
            "State", field::state, Type::Text, 200, [](const Hold& h) { return QVariant(holdStateCell(h)); }),
        recordColumn<Hold>("Placed", field::placedAt, Type::Date, 130,
            [](const Hold& h) { return h.placedAt ? QVariant(h.placedAt->left(10)) : QVariant(); })};
}

// The notices list's columns. The Status cell joins the error to the status when there is one:
// status "failed" with error "mailbox full" reads "Failed: mailbox full". An error that is present
// but empty counts as none, which avoids a trailing colon.
RecordColumns<Notice> noticeColumns()
{
    return {idColumn<Notice>(),
        recordColumn<Notice>(
            "Kind", field::kind, Type::Text, 170, [](const Notice& n) { return QVariant(n.kindText()); }),
        recordColumn<Notice>(
            "Name", field::name, Type::Text, 200, [](const Notice& n) { return QVariant(n.userName); }),
        recordColumn<Notice>(
            "Email", field::email, Type::Text, 240, [](const Notice& n) { return QVariant(n.userEmail); }),
        recordColumn<Notice>("Sent", field::sentAt, Type::Text, 170,
            [](const Notice& n) {
                // Cuts the text to the minute and swaps the T for a space: "2024-05-09T14:30:25Z"
                // becomes "2024-05-09 14:30". Nothing is converted between time zones, so the hour
                // is shown as it was received. A notice without a sent time gets an invalid
                // QVariant.
                return n.sentAt ? QVariant(n.sentAt->left(16).replace(QLatin1Char('T'), QLatin1Char(' '))) : QVariant();
            }),
        recordColumn<Notice>("Via", field::via, Type::Text, 90, [](const Notice& n) { return QVariant(n.via); }),
        recordColumn<Notice>("Status", field::state, Type::Text, 250, [](const Notice& n) {
            // A failed send says why, so the library can mend its mail settings.
            return QVariant(n.error && !n.error->isEmpty() ? toCapitalized(n.status) + QStringLiteral(": ") + *n.error
                                                           : toCapitalized(n.status));
        })};
}

// Makes the form builder shared by categories, authors and publishers, which differ only in the
// NameKind handed to the screen.
AdminFormBuilder nameForm(NameKind kind)
{
    // The kind is captured by value because the builder is stored in the static table and runs
    // long after this function has returned; a reference to the parameter would dangle.
    return [kind](const AppContext& context, FormMode mode, const RouteMatch& match, const QString& listPath,
               QWidget* parent) -> QWidget* {
        return new NameFormScreen(context, kind, mode, listPath, match.parameter, parent);
    };
}

}  // namespace

// The table's order carries meaning beyond the sidebar: kindOf looks a row up by the index in
// RouteMatch::kind, so the routes have to be made from this same list. Rows may be moved or
// inserted as long as both sides still come from here.
const std::vector<AdminKind>& adminKinds()
{
    // Built on the first call and never changed afterwards, so pointers to its rows, such as those
    // from kindOf, stay good until the program ends. Designated initializers must follow the order
    // in which the members are declared, or the row does not compile. Whatever depends on the
    // moment, such as today's date for the overdue list, belongs inside a lambda, because plain
    // values here are worked out just once.
    static const std::vector<AdminKind> all{
        {
            .routes = {.path = QStringLiteral("books"),
                .listName = QStringLiteral("AdminBook"),
                .createName = QStringLiteral("CreateBook"),
                .editName = QStringLiteral("EditBooks")},
            .sidebarLabel = QStringLiteral("Books"),
            .sidebarIcon = MaterialIcon::menuBook,
            .list = listOf<AdminBookFamily, BookService>(
                {
                    .title = QStringLiteral("Books Data"),
                    .addLabel = QStringLiteral("Add Books"),
                    .nameField = field::title,
                    .deleteSuffix = QStringLiteral("?"),
                    .printsLabels = true,
                    .imports = ImportRows::Kind::Books,
                },
                bookColumns()),
            .form = [](const AppContext& context, FormMode mode, const RouteMatch& match, const QString& listPath,
                        QWidget* parent) -> QWidget* {
                // The book form is the one form that also takes an image picker, and a fresh
                // systemImagePicker() is asked for each time the form is built. The mode comes
                // from buildKindScreen, which passes Edit for an edit route and Create otherwise.
                return new BookFormScreen(context, mode, listPath, match.parameter, systemImagePicker(), parent);
            },
        },
        {
            .routes = {.path = QStringLiteral("categories"),
                .listName = QStringLiteral("AdminCategory"),
                .createName = QStringLiteral("CreateCategory"),
                .editName = QStringLiteral("EditCategory")},
            .sidebarLabel = QStringLiteral("Categories"),
            .sidebarIcon = MaterialIcon::category,
            .list = listOf<AdminCategoryFamily>(
                {
                    .title = QStringLiteral("Category Data"),
                    .addLabel = QStringLiteral("Add Category"),
                    .nameField = field::name,
                    .deleteSuffix = QStringLiteral("?"),
                },
                namedColumns<CategoryModel>()),
            .form = nameForm(NameKind::Category),
        },
        {
            .routes = {.path = QStringLiteral("authors"),
                .listName = QStringLiteral("AdminAuthor"),
                .createName = QStringLiteral("CreateAuthor"),
                .editName = QStringLiteral("EditAuthor")},
            .sidebarLabel = QStringLiteral("Authors"),
            .sidebarIcon = MaterialIcon::person,
            .list = listOf<AdminAuthorFamily>(
                {
                    .title = QStringLiteral("Author Data"),
                    .addLabel = QStringLiteral("Add Author"),
                    .nameField = field::name,
                    .deleteSuffix = QStringLiteral("?"),
                },
                namedColumns<Author>()),
            .form = nameForm(NameKind::Author),
        },
        {
            .routes = {.path = QStringLiteral("publishers"),
                .listName = QStringLiteral("AdminPublisher"),
                .createName = QStringLiteral("CreatePublisher"),
                .editName = QStringLiteral("EditPublisher")},
            .sidebarLabel = QStringLiteral("Publishers"),
            .sidebarIcon = MaterialIcon::editNote,
            .list = listOf<AdminPublisherFamily>(
                {
                    .title = QStringLiteral("Publisher Data"),
                    .addLabel = QStringLiteral("Add Publisher"),
                    .nameField = field::name,
                    .deleteSuffix = QStringLiteral("?"),
                },
                namedColumns<Publisher>()),
            .form = nameForm(NameKind::Publisher),
        },
        {
            .routes = {.path = QStringLiteral("users"),
                .listName = QStringLiteral("AdminUser"),
                .createName = QStringLiteral("CreateUser"),
                .editName = QStringLiteral("EditUser")},
            .sidebarLabel = QStringLiteral("Users"),
            .sidebarIcon = MaterialIcon::peopleOutline,
            .list = listOf<AdminUserFamily>(
                {
                    .title = QStringLiteral("User Data"),
                    .addLabel = QStringLiteral("Add User"),
                    .nameField = field::name,
                    .deleteSuffix = QStringLiteral("?"),
                    .circulationFields = {field::card},
                    .imports = ImportRows::Kind::Users,
                },
                userColumns()),
            .form = [](const AppContext& context, FormMode mode, const RouteMatch& match, const QString& listPath,
                        QWidget* parent) -> QWidget* {
                // The user form takes its key from match.parameter, as the book and name forms do;
                // this row does not set decimalKey in its routes.
                return new UserFormScreen(context, mode, listPath, match.parameter, parent);
            },
        },
        {
            .routes = {.path = QStringLiteral("lends"),
                .listName = QStringLiteral("AdminLend"),
                .createName = QStringLiteral("CreateLend"),
                .editName = QStringLiteral("EditLend"),
                .decimalKey = true},
            .sidebarLabel = QStringLiteral("Lends"),
            .sidebarIcon = MaterialIcon::newspaper,
            .list = listOf<AdminLendFamily>(
                {
                    .title = QStringLiteral("Lend Data"),
                    .addLabel = QStringLiteral("Add Lend"),
                    .nameField = field::name,
                    .deleteSuffix = QStringLiteral("'s lend?"),
                    .isReturned =
                        [](const DatatableRow& row) {
                            // The type asked for must be the one this list's rows carry, here
                            // Lend, the type lendColumns() is written for. The result is a pointer
                            // and is tested before use.
                            const Lend* lend = row.record<Lend>();
                            // A row without a lend, or a lend without its flag, counts as not
                            // returned. This is milder than the Returned column, which refuses a
                            // lend without the flag.
                            return lend && lend->returned.value_or(false);
                        },
                    .narrowedList = [](const ListSource& shown) { return overdueListOf(shown, QDate::currentDate()); },
                    .narrowedLabel = QStringLiteral("Overdue lends"),
                    .narrowedFileStem = QStringLiteral("overdue-lends"),
                },
                lendColumns()),
            .form = [](const AppContext& context, FormMode mode, const RouteMatch& match, const QString& listPath,
                        QWidget* parent) -> QWidget* {
                // The lends routes set decimalKey, so this form is handed match.decimalKey where
                // the book, name and user forms get match.parameter. The route flag and this
                // argument should change together.
                return new LendFormScreen(context, mode, listPath, match.decimalKey, parent);
            },
        },
        {
            .routes = {.path = QStringLiteral("holds"),
                .listName = QStringLiteral("AdminHold"),
                .createName = QStringLiteral("CreateHold"),
                .editName = QStringLiteral("EditHold"),
                .decimalKey = true},
            .sidebarLabel = QStringLiteral("Holds"),
            .sidebarIcon = MaterialIcon::bookmark,
            .list = listOf<AdminHoldFamily>(
                {
                    .title = QStringLiteral("Hold Data"),
                    .addLabel = QString(),
                    .nameField = field::name,
                    .deleteSuffix = QStringLiteral("'s hold?"),
                    .deleteLabel = QStringLiteral("Cancel"),
                    .deleteVerb = QStringLiteral("cancel"),
                    .deleteIcon = MaterialIcon::cancel,
                    .editable = false,
                    .isRemovable =
                        [](const DatatableRow& row) {
                            // As in the lends row, the record may be null; such a row is then not
                            // removable.
                            const Hold* hold = row.record<Hold>();
                            // Only a hold still waiting or ready can be cancelled; any other
                            // status gives false. The words must match the ones holdStateCell
                            // compares with, so a renamed status has to be changed in both.
                            // Removing is worded as "Cancel" in this row's labels. Its empty form
                            // makes buildKindScreen return null for the create and edit routes, as
                            // with notices.
                            return hold
                                && (hold->status == QStringLiteral("waiting")
                                    || hold->status == QStringLiteral("ready"));
                        },
                },
                holdColumns()),
            .form = {},
            .needsCirculation = true,
        },
        {
            .routes = {.path = QStringLiteral("notices"),
                .listName = QStringLiteral("AdminNotice"),
                .createName = QStringLiteral("CreateNotice"),
                .editName = QStringLiteral("EditNotice"),
                .decimalKey = true},
            .sidebarLabel = QStringLiteral("Notices"),
            .sidebarIcon = MaterialIcon::mail,
            .list = listOf<AdminNoticeFamily>(
                {
                    .title = QStringLiteral("Notice Data"),
                    .addLabel = QString(),
                    .nameField = field::name,
                    .deleteSuffix = QString(),
                    .deleteLabel = QString(),
                    .editable = false,
                },
                noticeColumns()),
            .form = {},
            .needsCirculation = true,
        },
    };
    // Hands out a reference to the one table, so callers should keep the reference or a pointer to
    // a row; copying the vector would give rows at other addresses.
    return all;
}
