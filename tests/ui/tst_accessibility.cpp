// What a screen reader meets in the real window: every control of every screen has a
// name, Tab walks the controls in the order they are seen, table cells name their
// column, and message cards and snackbars are announced as alerts.
#include "app/my_app.h"
#include "fake_server.h"
#include "routes/router.h"
#include "session_fixture.h"
#include "ui/catalogue/book_grid_view.h"
#include "ui/pages/admin/admin_inner_screen.h"
#include "ui/theme/theme.h"
#include "ui/widgets/appbar/admin_appbar.h"
#include "ui/widgets/custom_field/custom_date_field.h"
#include "ui/widgets/custom_field/custom_search_field.h"
#include "ui/widgets/custom_field/field_shell.h"
#include "ui/widgets/sidebar/sidebar_drawer.h"
#include "ui/widgets/titlebar/right_side.h"

#include <QAccessible>
#include <QAccessibleTableCellInterface>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>

namespace {

QByteArray ofData(const QByteArray& json)
{
    return R"({"data":)" + json + "}";
}

QByteArray envelope(const QByteArrayList& records)
{
    return R"({"current_page":1,"total_page":1,"total_records":)" + QByteArray::number(records.size()) + R"(,"data":[)"
        + records.join(',') + "]}";
}

const QByteArray book
    = R"({"id":1,"title":"Tide Tables","slug":"tide-tables","quantity":2,"description":"Sea.",)"
      R"("published_at":"2021-03-01T00:00:00.000000Z","authors":[{"id":1,"name":"Ann","slug":"ann"}],)"
      R"("categories":[{"id":1,"name":"Novel","slug":"novel"}],)"
      R"("publisher":{"id":1,"name":"Harbour","slug":"harbour"}})";
const QByteArray named = R"({"id":1,"name":"Novel","slug":"novel","books":)" + envelope({book}) + "}";
const QByteArray user
    = R"({"id":9,"name":"Ann","email":"ann@example.org","address":"Elm 1","role":{"id":2,"name":"user"}})";
const QByteArray lend = R"({"id":9,"start_date":"2024-03-01T00:00:00.000000Z","finish_date":"2024-03-08 00:00:00",)"
                        R"("returned":true,"user":{"id":9,"name":"Ann","email":"ann@example.org"},)"
                        R"("book":{"id":1,"title":"Tide Tables","slug":"tide-tables"}})";

// The library as the service shows it: one of everything, whatever a screen asks.
ScriptedReply libraryReply(const RecordedRequest& request)
{
    const QByteArray path = request.path;
    const auto page = [](const QByteArray& record) { return ScriptedReply::json(200, ofData(envelope({record}))); };
    const auto one = [](const QByteArray& record) { return ScriptedReply::json(200, ofData(record)); };
    const QByteArrayList segments = path.mid(1).split('/');  // api, ...
    const bool admin = segments.value(1) == "admin";
    const QByteArray kind = segments.value(admin ? 2 : 1);
    const bool list = segments.size() == (admin ? 3 : 2) || segments.value(admin ? 3 : 2) == "search";
    QByteArray record;
    if (kind == "books" && list && !admin) {
        // The reader's grid gets three books, for the keys to move between.
        QByteArrayList books{book};
        for (const QByteArray& title : {QByteArray("Sea Charts"), QByteArray("Harbour Lights")}) {
            QByteArray other = book;
            other.replace("Tide Tables", title).replace("tide-tables", title.toLower().replace(' ', '-'));
            books.append(other);
        }
        return ScriptedReply::json(200, ofData(envelope(books)));
    }
    if (kind == "books")
        record = book;
    else if (kind == "categories" || kind == "authors" || kind == "publishers")
        record = named;
    else if (kind == "users")
        record = user;
    else if (kind == "lends")
        record = lend;
    else if (kind == "roles")
        record = R"({"id":2,"name":"user"})";
    else
        return ScriptedReply::json(200, R"({"data":null})");
    return list ? page(record) : one(record);
}

// Icon buttons draw a glyph of the icon font (the private use area): a screen reader
// cannot say it, so a name holding one is no good name either.
bool isGlyph(QChar c)
{
    return c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF;
}

QString spokenText(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), isGlyph) ? QString() : text.trimmed();
}

bool isInteractive(QAccessibleInterface* node)
{
    switch (node->role()) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Link:
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return node->state().focusable;
    }
}

QString describe(QAccessibleInterface* node)
{
    QObject* object = node->object();
    QString what = object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("item");
    if (object && !object->objectName().isEmpty())
        what += QLatin1Char('#') + object->objectName();
    return what + QStringLiteral(" (role %1, text \"%2\")").arg(int(node->role())).arg(node->text(QAccessible::Name));
}

// The headers a cell is read with. Qt's own tables hand out header interfaces that
// nothing owns; registering them gives them to the accessibility cache (for the table's
// own interfaces, which are registered already, this changes nothing).
QList<QAccessibleInterface*> columnHeadersOf(QAccessibleTableCellInterface* cell)
{
    const QList<QAccessibleInterface*> headers = cell ? cell->columnHeaderCells() : QList<QAccessibleInterface*>();
    for (QAccessibleInterface* header : headers)
        QAccessible::uniqueId(header);
    return headers;
}

// Walks the visible accessible tree and lists every control a screen reader could not name.
void collectUnnamed(QAccessibleInterface* node, QStringList& unnamed, int depth = 0)
{
    if (!node || node->state().invisible || depth > 64)
        return;
    if (node->role() == QAccessible::Cell) {
        // A cell is announced by its column's title (its own text may rightly be empty).
        const QList<QAccessibleInterface*> headers = columnHeadersOf(node->tableCellInterface());
        if (headers.isEmpty() || spokenText(headers.first()->text(QAccessible::Name)).isEmpty())
            unnamed.append(QStringLiteral("cell without a column title: ") + describe(node));
        return;
    }
    if (isInteractive(node) && spokenText(node->text(QAccessible::Name)).isEmpty())
        unnamed.append(describe(node));
    for (int i = 0; i < node->childCount(); ++i)
        collectUnnamed(node->child(i), unnamed, depth + 1);
}

// Widgets inside an item view (a table's filter row) are not children of its accessible
// tree, yet Tab reaches them and a screen reader speaks them on focus: every focusable
// widget on screen is checked as well.
void collectUnnamedFocusable(QWidget* window, QStringList& unnamed)
{
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || widget->focusPolicy() == Qt::NoFocus || widget->focusProxy())
            continue;
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
        if (node && spokenText(node->text(QAccessible::Name)).isEmpty()) {
            const QString what = describe(node);
            if (!unnamed.contains(what))
                unnamed.append(what);
        }
    }
}

// The names of the controls Tab visits, from the first to the last, once round.
QStringList tabOrder(QWidget* window)
{
    QStringList names;
    window->activateWindow();
    QWidget* first = nullptr;
    for (int i = 0; i < 100; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        if (!focused || focused == first)
            break;
        if (!first)
            first = focused;
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(focused);
        names.append(node ? node->text(QAccessible::Name) : QStringLiteral("?"));
    }
    return names;
}

// What the screen reader was told to announce: title and text of each alert, in order.
QStringList announced;
void recordAlert(QAccessibleEvent* event)
{
    if (event->type() != QAccessible::Alert)
        return;
    QAccessibleInterface* node = event->accessibleInterface();
    if (!node)
        return;
    announced.append(QStringLiteral("%1 | %2 | %3")
                         .arg(node->role() == QAccessible::AlertMessage ? QStringLiteral("alert") : QStringLiteral("?"),
                             node->text(QAccessible::Name), node->text(QAccessible::Description)));
}

// Waits until the screen has had its replies and no request has followed for a while.
void settle(const FakeServer& server)
{
    int seen = -1;
    for (int quietRounds = 0; quietRounds < 3;) {
        QTest::qWait(60);
        const int now = server.requestCount();
        quietRounds = now == seen ? quietRounds + 1 : 0;
        seen = now;
    }
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<MyApp> app;

    void openAt(const QString& path, int width = 1280)
    {
        app = std::make_unique<MyApp>(server->settings(), nullptr, path);
        app->resize(width, 800);
        app->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.get()));
        app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app.get()));
        settle(*server);
    }

private Q_SLOTS:
    void init()
    {
        useEmptySessionStore();
        server = std::make_unique<FakeServer>();
        server->setResponder(libraryReply);
    }
    void cleanup()
    {
        app.reset();
        server.reset();
    }

    void everyControlHasAName_data()
    {
        QTest::addColumn<QString>("first");  // the screen opened first, so a back button shows
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("width");
        for (const char* path : {"/auth/login", "/auth/register", "/auth/forgot", "/", "/category", "/category/novel",
                 "/book/tide-tables", "/lend", "/admin", "/admin/dashboard", "/admin/books", "/admin/books/create",
                 "/admin/books/tide-tables", "/admin/categories", "/admin/categories/create", "/admin/categories/novel",
                 "/admin/authors", "/admin/authors/create", "/admin/authors/novel", "/admin/publishers",
                 "/admin/publishers/create", "/admin/publishers/novel", "/admin/users", "/admin/users/create",
                 "/admin/users/9", "/admin/lends", "/admin/lends/create", "/admin/lends/9"})
            QTest::newRow(path) << QString() << QString::fromLatin1(path) << 1280;
        // Narrow windows swap in other controls (the drawer button, the back button).
        for (const char* path : {"/", "/book/tide-tables", "/admin/books", "/admin/books/create"})
            QTest::addRow("narrow %s over the home screen", path)
                << QStringLiteral("/") << QString::fromLatin1(path) << int(Theme::size::windowMinimumWidth);
        QTest::newRow("home over the sign-in screen") << QStringLiteral("/auth/login") << QStringLiteral("/") << 1280;
        QTest::newRow("admin form over its list")
            << QStringLiteral("/admin/users") << QStringLiteral("/admin/users/create") << 1280;
    }
    void everyControlHasAName()
    {
        QFETCH(QString, first);
        QFETCH(QString, path);
        QFETCH(int, width);
        if (first.isEmpty()) {
            openAt(path, width);
        } else {
            openAt(first, width);
            app->router().open(path);  // kept above the first, so a back button shows
            settle(*server);
        }
        QCOMPARE(app->router().currentPath(), path);
        QStringList unnamed;
        collectUnnamed(QAccessible::queryAccessibleInterface(app.get()), unnamed);
        collectUnnamedFocusable(app.get(), unnamed);
        QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("\n  ") + unnamed.join(QStringLiteral("\n  "))));
    }

    // What opens over a screen: the drop-down of a select (single and multiple), the
    // date picker, the account menu and the administration drawer. Each names every
    // control in it.
    void popupsNameEveryControl_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("field");  // the field that opens it, by its title
        QTest::addColumn<int>("width");
        const int wide = 1280;
        QTest::newRow("select") << QStringLiteral("/admin/users/create") << QStringLiteral("select")
                                << QStringLiteral("Role") << wide;
        QTest::newRow("multiple select") << QStringLiteral("/admin/books/create") << QStringLiteral("select")
                                         << QStringLiteral("Authors") << wide;
        QTest::newRow("date picker") << QStringLiteral("/admin/lends/create") << QStringLiteral("date")
                                     << QStringLiteral("Start From") << wide;
        QTest::newRow("borrowing's date picker")
            << QStringLiteral("/book/tide-tables") << QStringLiteral("date") << QStringLiteral("Start From") << wide;
        QTest::newRow("account menu") << QStringLiteral("/") << QStringLiteral("account") << QString() << wide;
        QTest::newRow("administration's account menu")
            << QStringLiteral("/admin/books") << QStringLiteral("account") << QString() << wide;
        QTest::newRow("drawer") << QStringLiteral("/admin/books") << QStringLiteral("drawer") << QString()
                                << int(Theme::size::windowMinimumWidth);
    }
    void popupsNameEveryControl()
    {
        QFETCH(QString, path);
        QFETCH(QString, what);
        QFETCH(QString, field);
        QFETCH(int, width);
        if (path.startsWith(QLatin1String("/book/")))
            useSignedInReader();
        openAt(path, width);
        if (path.startsWith(QLatin1String("/book/"))) {
            auto* borrow = app->findChild<QPushButton*>(QStringLiteral("borrowButton"));
            QVERIFY(borrow);
            borrow->click();
        }
        const auto fieldTitled = [this](const QString& title) -> FieldShell* {
            for (FieldShell* candidate : app->findChildren<FieldShell*>())
                if (candidate->isVisible() && candidate->title() == title)
                    return candidate;
            return nullptr;
        };
        QWidget* opened = nullptr;
        if (what == QLatin1String("select")) {
            auto* select = qobject_cast<CustomSearchField*>(fieldTitled(field));
            QVERIFY(select);
            select->openMenu();
            opened = select->menu();
            QTRY_VERIFY(select->menu()->list()->count() > 0);
        } else if (what == QLatin1String("date")) {
            QTRY_VERIFY(fieldTitled(field));
            auto* date = qobject_cast<CustomDateField*>(fieldTitled(field));
            QVERIFY(date);
            date->openPicker();
            opened = date->picker();
        } else if (what == QLatin1String("account")) {
            RightSide* side = nullptr;
            for (RightSide* candidate : app->findChildren<RightSide*>())
                if (candidate->isVisible())
                    side = candidate;
            QVERIFY(side);
            side->accountButton()->setFocus();
            QTest::keyClick(side->accountButton(), Qt::Key_Space);
            QTRY_VERIFY(side->accountMenu() && side->accountMenu()->isVisible());
            opened = side->accountMenu();
        } else {
            auto* inner = qobject_cast<AdminInnerScreen*>(app->router().currentInnerScreen());
            QVERIFY(inner && inner->hasDrawer());
            inner->appbar()->drawerButton()->setFocus();
            QTest::keyClick(inner->appbar()->drawerButton(), Qt::Key_Space);
            QVERIFY(inner->isDrawerOpen());
            opened = app->findChild<SidebarDrawer*>();
        }
        QTRY_VERIFY(opened && opened->isVisible());
        QStringList unnamed;
        collectUnnamed(QAccessible::queryAccessibleInterface(opened), unnamed);
        collectUnnamedFocusable(opened, unnamed);
        opened->hide();
        QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("\n  ") + unnamed.join(QStringLiteral("\n  "))));
    }

    void tabFollowsWhatIsSeen_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("order");  // one turn of Tab, from the top left
        const QStringList adminBar{"Homepage", "Account", "Books", "Categories", "Authors", "Publishers", "Users",
            "Lends", "Dashboard", "Collapse sidebar"};
        QTest::newRow("sign-in") << QStringLiteral("/auth/login")
                                 << QStringList{"Account", "Home", "Email", "Password", "Forgot Password?", "Sign In",
                                        "Register"};
        QTest::newRow("book detail") << QStringLiteral("/book/tide-tables")
                                     << QStringList{"Home", "Category", "Account", "Tide Tables", "Borrow Book"};
        // The search button takes no focus: Tab goes from the field to the books.
        QTest::newRow("home: the search above the books")
            << QStringLiteral("/") << QStringList{"Home", "Category", "Account", "Search", "Books: Tide Tables"};
        QTest::newRow("form: Save after the fields it was made before") << QStringLiteral("/admin/users/create")
                                                                        << adminBar
                + QStringList{"Back", "Name", "Email", "Role", "Address", "Password", "Password Confirmation", "Save"};
        QTest::newRow("form in two columns")
            << QStringLiteral("/admin/lends/create")
            << adminBar + QStringList{"Back", "Start From", "Return At", "User", "Book", "Returned?", "Save"};
        QTest::newRow("list: search, export, print, add, the filter row, then the table once")
            << QStringLiteral("/admin/lends")
            << adminBar
                + QStringList{"Search", "Export CSV\u2026", "Print\u2026", "Add Lend", "Filter ID", "Filter Name",
                    "Filter Book", "Filter Finish Date", "Filter Returned", "Filter Due", "Filter Action", "Lend Data"};
    }
    void tabFollowsWhatIsSeen()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, order);
        openAt(path);
        QStringList turn = tabOrder(app.get());
        // Tab goes round: read the turn from the control seen first.
        const qsizetype first = turn.indexOf(order.first());
        if (first > 0)
            turn = turn.mid(first) + turn.first(first);
        QCOMPARE(turn, order);
    }

    // A star after a field's title marks one that may stay empty on an edit screen: the
    // field is read by its title alone, and the star's meaning is its description.
    void starredTitlesAreReadWithoutTheStar_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");  // the title above the box
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        const QString note = QStringLiteral("Leave it blank if you don't want to change");
        QTest::newRow("new user") << QStringLiteral("/admin/users/create") << QStringLiteral("Password")
                                  << QStringLiteral("Password") << QString();
        QTest::newRow("user's password") << QStringLiteral("/admin/users/9") << QStringLiteral("Password*")
                                         << QStringLiteral("Password") << note;
        QTest::newRow("user's confirmation")
            << QStringLiteral("/admin/users/9") << QStringLiteral("Password Confirmation*")
            << QStringLiteral("Password Confirmation") << note;
        QTest::newRow("book's picture") << QStringLiteral("/admin/books/tide-tables") << QStringLiteral("Thumbnail*")
                                        << QStringLiteral("Thumbnail") << note;
    }
    void starredTitlesAreReadWithoutTheStar()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QFETCH(QString, name);
        QFETCH(QString, description);
        openAt(path);
        FieldShell* field = nullptr;
        for (FieldShell* candidate : app->findChildren<FieldShell*>())
            if (candidate->isVisible() && candidate->title() == shown)
                field = candidate;
        QVERIFY(field);
        QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(field->focusProxy());
        QCOMPARE(editor->text(QAccessible::Name), name);
        QCOMPARE(editor->text(QAccessible::Description), description);
    }

    // A screen reader reads a cell with its column's title; a cell of row buttons names
    // them, a disabled one as unavailable (this lend is returned already).
    void tableCellsSpeakTheirColumnAndButtons()
    {
        openAt(QStringLiteral("/admin/lends"));
        auto* view = app->findChild<QTableView*>(QStringLiteral("datatableView"));
        QVERIFY(view);
        QTRY_COMPARE(view->model()->rowCount(), 1);
        QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(view)->tableInterface();
        QVERIFY(table);
        QStringList spoken;
        for (int column = 0; column < table->columnCount(); ++column) {
            if (view->isColumnHidden(column))
                continue;
            QAccessibleTableCellInterface* cell = table->cellAt(0, column)->tableCellInterface();
            spoken.append(columnHeadersOf(cell).value(0)->text(QAccessible::Name) + QStringLiteral(": ")
                + table->cellAt(0, column)->text(QAccessible::Name));
        }
        QCOMPARE(spoken,
            (QStringList{"ID: 9", "Name: Ann", "Book: Tide Tables", "Finish Date: 2024-03-08", "Returned: Yes",
                "Due: ", "Action: Return (unavailable), Edit, Delete"}));
    }

    // The books' slug names the record (the row's key) and is no column: a screen reader
    // meets neither it nor a title for it, and each cell is announced with its own column.
    void hiddenColumnsAreNotSpoken()
    {
        QVERIFY2(QAccessible::isActive(), "Qt delivers no accessibility events: run through with-accessibility-bus.sh");
        openAt(QStringLiteral("/admin/books"));
        auto* view = app->findChild<QTableView*>(QStringLiteral("datatableView"));
        QTRY_COMPARE(view->model()->rowCount(), 1);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(view);
        QAccessibleTableInterface* table = node->tableInterface();
        QStringList titles;
        for (int column = 0; column < table->columnCount(); ++column)
            titles.append(table->columnDescription(column));
        QVERIFY2(!titles.contains(QStringLiteral("Slug")), qPrintable(titles.join(QLatin1Char(','))));
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            QVERIFY(child->state().invisible
                || (child->text(QAccessible::Name) != QStringLiteral("Slug")
                    && child->text(QAccessible::Name) != QStringLiteral("tide-tables")));
        }

        int publishedAt = 0;
        while (view->model()->headerData(publishedAt, Qt::Horizontal).toString() != QStringLiteral("Published At"))
            ++publishedAt;
        static QStringList focused;
        focused.clear();
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            QAccessibleInterface* cell = event->type() == QAccessible::Focus ? event->accessibleInterface() : nullptr;
            if (cell && cell->tableCellInterface())
                focused.append(columnHeadersOf(cell->tableCellInterface()).value(0)->text(QAccessible::Name)
                    + QStringLiteral(": ") + cell->text(QAccessible::Name));
        });
        const auto restore = qScopeGuard([] { QAccessible::installUpdateHandler(nullptr); });
        view->setFocus();
        focused.clear();  // taking the focus announces the cell it lands on
        view->setCurrentIndex(view->model()->index(0, publishedAt));
        QCOMPARE(focused,
            QStringList{QStringLiteral("Published At: ") + view->model()->index(0, publishedAt).data().toString()});
    }

    // An in-window question is met as a dialog named by its question, takes the keyboard
    // to itself, and names every control in it.
    void questionsAreDialogs_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("borrowing") << QStringLiteral("/book/tide-tables") << QStringLiteral("Borrow this book?")
                                   << QString();
        QTest::newRow("deleting") << QStringLiteral("/admin/lends") << QStringLiteral("Are you sure?")
                                  << QStringLiteral("Do you want to delete Ann's lend?");
    }
    void questionsAreDialogs()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, description);
        if (path.startsWith(QLatin1String("/book/")))
            useSignedInReader();
        openAt(path);
        if (auto* view = app->findChild<QTableView*>(QStringLiteral("datatableView"))) {
            QTRY_COMPARE(view->model()->rowCount(), 1);
            view->setFocus();
            view->setCurrentIndex(view->model()->index(0, view->model()->columnCount() - 1));
            QTest::keyClick(view, Qt::Key_Menu);
            QMenu* menu = nullptr;
            QTRY_VERIFY((menu = app->findChild<QMenu*>(QStringLiteral("datatableButtonMenu"))) && menu->isVisible());
            QTest::keyClick(menu, Qt::Key_Up);  // the last: Delete
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            auto* borrow = app->findChild<QPushButton*>(QStringLiteral("borrowButton"));
            QVERIFY(borrow);
            borrow->setFocus();
            QTest::keyClick(borrow, Qt::Key_Space);
        }
        QAccessibleInterface* dialog = nullptr;
        QTRY_VERIFY(dialog = [this]() -> QAccessibleInterface* {
            for (QWidget* w : app->findChildren<QWidget*>()) {
                QAccessibleInterface* node = QAccessible::queryAccessibleInterface(w);
                if (w->isVisible() && node && node->role() == QAccessible::Dialog)
                    return node;
            }
            return nullptr;
        }());
        QCOMPARE(dialog->text(QAccessible::Name), name);
        QCOMPARE(dialog->text(QAccessible::Description), description);
        auto* dialogWidget = static_cast<QWidget*>(dialog->object());
        QTRY_VERIFY(
            QApplication::focusWidget() == dialogWidget || dialogWidget->isAncestorOf(QApplication::focusWidget()));
        QStringList unnamed;
        collectUnnamed(dialog, unnamed);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
    }

    // What rides above the book grid (the home screen's search field, a category's
    // heading) scrolls with the cards, yet a screen reader walking the window meets it
    // like any other control.
    void theGridsHeaderIsInTheAccessibleTree_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("objectName");
        QTest::newRow("home's search field") << QStringLiteral("/") << QStringLiteral("searchField");
        QTest::newRow("category's heading") << QStringLiteral("/category/novel") << QStringLiteral("categoryHeading");
    }
    void theGridsHeaderIsInTheAccessibleTree()
    {
        QFETCH(QString, path);
        QFETCH(QString, objectName);
        openAt(path);
        auto* grid = app->findChild<BookGridView*>();
        QTRY_VERIFY(grid && !grid->books().empty());
        QWidget* target = grid->header() ? grid->header()->findChild<QWidget*>(objectName) : nullptr;
        QVERIFY2(target, qPrintable(objectName));
        const std::function<bool(QAccessibleInterface*, int)> reaches = [&](QAccessibleInterface* node, int depth) {
            if (!node || depth > 64)
                return false;
            if (node->object() == target)
                return true;
            for (int i = 0; i < node->childCount(); ++i)
                if (reaches(node->child(i), depth + 1))
                    return true;
            return false;
        };
        QVERIFY(reaches(QAccessible::queryAccessibleInterface(app.get()), 0));
    }

    // The book cards are painted too: the arrows move between them, the grid's name says
    // which one the keyboard is on, and Enter opens it.
    void bookCardsAnswerTheKeyboard()
    {
        openAt(QStringLiteral("/"));
        auto* grid = app->findChild<BookGridView*>();
        QTRY_COMPARE(grid->books().size(), std::size_t(3));
        const auto spoken = [grid] { return QAccessible::queryAccessibleInterface(grid)->text(QAccessible::Name); };
        QCOMPARE(spoken(), QStringLiteral("Books"));
        grid->setFocus(Qt::TabFocusReason);
        QCOMPARE(spoken(), QStringLiteral("Books: Tide Tables"));
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Right);  // no fourth card: it stays on the last
        QCOMPARE(grid->currentCard(), 2);
        QCOMPARE(spoken(), QStringLiteral("Books: Harbour Lights"));
        QTest::keyClick(grid, Qt::Key_Left);
        QCOMPARE(spoken(), QStringLiteral("Books: Sea Charts"));
        QTest::keyClick(grid, Qt::Key_Return);
        QTRY_COMPARE(app->router().currentPath(), QStringLiteral("/book/sea-charts"));
    }

    // Row buttons are painted, so the keyboard reaches them as a menu of the cell.
    void rowButtonsAnswerTheKeyboard()
    {
        openAt(QStringLiteral("/admin/lends"));
        auto* view = app->findChild<QTableView*>(QStringLiteral("datatableView"));
        QTRY_COMPARE(view->model()->rowCount(), 1);
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, view->model()->columnCount() - 1));
        QTest::keyClick(view, Qt::Key_Space);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = app->findChild<QMenu*>(QStringLiteral("datatableButtonMenu"))) && menu->isVisible());
        QStringList items;
        for (QAction* action : menu->actions())
            items.append(action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (unavailable)")));
        QCOMPARE(items, (QStringList{"Return (unavailable)", "Edit", "Delete"}));
        QTest::keyClick(menu, Qt::Key_Down);  // the first that can be pressed
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_COMPARE(app->router().currentPath(), QStringLiteral("/admin/lends/9"));
    }

    // The answer to "Send OTP" comes as a pinned card (a failure) or a floating snackbar
    // (a success); either is spoken once, with its title and text, while it appears.
    void messagesAreAnnounced_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("alert");
        QTest::newRow("failure card") << 500 << QByteArray(R"({"meta":{"message":"Mail server down"}})")
                                      << QStringLiteral("alert | Whoops! | Mail server down");
        QTest::newRow("success snackbar")
            << 200 << QByteArray(R"({"meta":{"message":"sent"}})")
            << QStringLiteral("alert | Success! | Successfully sent OTP to your email address.");
    }
    void messagesAreAnnounced()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, alert);
        QVERIFY2(QAccessible::isActive(), "Qt delivers no accessibility events: run through with-accessibility-bus.sh");
        openAt(QStringLiteral("/auth/forgot"));
        announced.clear();
        QAccessible::installUpdateHandler(recordAlert);
        const auto restore = qScopeGuard([] { QAccessible::installUpdateHandler(nullptr); });
        server->enqueue(ScriptedReply::json(status, reply));
        // With the keyboard alone: the email field has the focus, the button is next.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ann@example.org"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QAccessible::queryAccessibleInterface(QApplication::focusWidget())->text(QAccessible::Name),
            QStringLiteral("Send OTP"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_COMPARE(announced, QStringList{alert});
        QTest::qWait(100);
        QCOMPARE(announced, QStringList{alert});
    }
};

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
