// A kind added as the program adds one: a row, its record, its service family and its
// form. Nothing else is touched, and the sidebar, the route table, the list page and
// the form follow from the row.
#include "app_under_test.h"

#include "core/repositories/admin_families.h"
#include "ui/context/desk_screen.h"
#include "ui/pages/admin/admin_inner_screen.h"
#include "ui/pages/admin/kinds/admin_kind.h"
#include "ui/pages/admin/kinds/record_columns.h"
#include "ui/pages/admin/list/admin_list_page.h"
#include "ui/widgets/custom_datatable/custom_datatable.h"
#include "ui/widgets/sidebar/sidebar.h"
#include "ui/widgets/support/material_icons.h"

#include "database/memory_secret_backend.h"
#include "database/shared_key_value.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>

namespace {

// Its record: shelves are named things, so the author record serves.
using Shelf = Author;

// Its service family.
struct AdminShelfFamily : KeyedBy<&Shelf::slug> {
    // The list request recorded further down goes to "/api" followed by this path, so the two must
    // change together.
    static constexpr const char* path = "/admin/shelves";
    static constexpr bool withBooks = false;
    static constexpr bool searchable = true;
};

// Its form: a bare inner screen is enough to see it opened with its key.
class ShelfForm : public AdminInnerScreen {
public:
    // The mode alone picks the title; the key plays no part in it and is only kept.
    ShelfForm(const AppContext& context, FormMode mode, QString key, QWidget* parent)
        : AdminInnerScreen(
            context, mode == FormMode::Create ? QStringLiteral("Add Shelf") : QStringLiteral("Edit Shelf"), parent)
        , m_key(std::move(key))
    {
    }
    // Public so that a test can compare it with the slug in the path: for
    // "/admin/shelves/poetry-wall" it holds "poetry-wall".
    QString m_key;
};

// The program's rows and the new one.
const std::vector<AdminKind>& kindsWithShelves()
{
    // The lambda runs once, on the first call, and every caller then gets a reference to the same
    // rows. They start as a copy, so the program's own list is not changed, and the new row is
    // pushed last, which makes its index adminKinds().size().
    static const std::vector<AdminKind> all = [] {
        std::vector<AdminKind> kinds = adminKinds();
        // Designated initialisers must follow the order in which the members are declared; a
        // member left out takes its default.
        kinds.push_back({
            .routes = {.path = QStringLiteral("shelves"),
                .listName = QStringLiteral("AdminShelf"),
                .createName = QStringLiteral("CreateShelf"),
                .editName = QStringLiteral("EditShelf")},
            .sidebarLabel = QStringLiteral("Shelves"),
            .sidebarIcon = MaterialIcon::category,
            .list = listOf<AdminShelfFamily>(
                {
                    .title = QStringLiteral("Shelf Data"),
                    .addLabel = QStringLiteral("Add Shelf"),
                    .nameField = AdminField::name,
                    .deleteSuffix = QStringLiteral("?"),
                },
                {idColumn<Shelf>(),
                    recordColumn<Shelf>("Name", AdminField::name, ColumnType::Text, 400,
                        [](const Shelf& s) { return textCell(s.name); })}),
            .form = [](const AppContext& context, FormMode mode, const RouteMatch& match, const QString&,
                        QWidget* parent) -> QWidget* { return new ShelfForm(context, mode, match.parameter, parent); },
        });
        return kinds;
    }();
    return all;
}

// Starts the whole program at `path` with the extra row. The result is null when the window is not
// exposed in time, so callers check it before use. Only the address is taken from `server`.
std::unique_ptr<MyApp> openWithShelves(const FakeServer& server, const QString& path)
{
    ServiceSettings settings;
    settings.baseUrl = server.apiRoot();
    auto app = std::make_unique<MyApp>(settings, nullptr, path, kindsWithShelves());
    app->resize(1600, 800);
    app->show();
    if (!QTest::qWaitForWindowExposed(app.get()))
        return nullptr;
    return app;
}

// One last page with two records. The first is the one opened for editing, the second the one read
// back from the table.
const QByteArray shelvesPage = "{\"data\":{\"current_page\":1,\"total_page\":1,\"total_records\":2,\"data\":["
                               "{\"id\":1,\"name\":\"Poetry Wall\",\"slug\":\"poetry-wall\"},"
                               "{\"id\":2,\"name\":\"Window Bay\",\"slug\":\"window-bay\"}]}}";

}  // namespace

class TestAdminKinds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Has to run before the first MyApp is made, so that each app here finds the memory backend
    // already in place.
    void initTestCase() { SharedKeyValue::useSecretBackend(std::make_shared<MemorySecretBackend>()); }

    void aNewRowRoutesItsThreeScreens()
    {
        // Built straight from the rows, without an app or a server, so only the matching is tested
        // here.
        const RouteTable routes(routesOf(kindsWithShelves()));
        QCOMPARE(routes.match(QStringLiteral("/admin/shelves")).name, QStringLiteral("AdminShelf"));
        // "create" stands where a record's key would stand, so this route has to win over the edit
        // route; otherwise the path would open a record with the key "create".
        QCOMPARE(routes.match(QStringLiteral("/admin/shelves/create")).name, QStringLiteral("CreateShelf"));
        const RouteMatch edit = routes.match(QStringLiteral("/admin/shelves/poetry-wall"));
        QCOMPARE(edit.name, QStringLiteral("EditShelf"));
        QCOMPARE(edit.parameter, QStringLiteral("poetry-wall"));
        QCOMPARE(edit.module, RouteModule::Admin);
        // The program's own kinds keep their routes and order.
        QCOMPARE(routes.match(QStringLiteral("/admin/lends/4")).name, QStringLiteral("EditLend"));
        // The shelves stand last in the rows, so they do not take the landing page away from the
        // books.
        QCOMPARE(routes.adminLandingPath(), QStringLiteral("/admin/books"));
        // Without the row the paths are unknown.
        QCOMPARE(RouteTable(routesOf(adminKinds())).match(QStringLiteral("/admin/shelves")).screen, Screen::NotFound);
    }

    void theSidebarListsItAndItsListLoadsFromItsFamily()
    {
        FakeServer server;
        // Answers the books list the app starts on. Without it the books' request would use up the
        // reply meant for the shelves.
        server.enqueue(ScriptedReply::json(
            200, "{\"data\":{\"current_page\":1,\"total_page\":1,\"total_records\":0,\"data\":[]}}"));
        auto app = openWithShelves(server, QStringLiteral("/admin/books"));
        QVERIFY(app);
        auto* sidebar = app->findChild<Sidebar*>();
        QVERIFY(sidebar);
        // The new row comes after the program's own kinds.
        QAbstractButton* shelves = sidebar->itemButton(int(adminKinds().size()));
        QVERIFY(shelves);
        QCOMPARE(shelves->text(), QStringLiteral("Shelves"));

        // Queued before the click, so that it is ready when the new page asks.
        server.enqueue(ScriptedReply::json(200, shelvesPage));
        QTest::mouseClick(shelves, Qt::LeftButton);
        QTRY_COMPARE(app->router().currentPath(), QStringLiteral("/admin/shelves"));
        // Looked up only after the path has changed; before that the current inner screen is still
        // the books list.
        auto* page = uitest::currentInner<AdminListPage>(*app);
        QVERIFY(page);
        QCOMPARE(page->objectName(), QStringLiteral("AdminShelf"));
        QCOMPARE(page->addButton()->text(), QStringLiteral("Add Shelf"));
        QTRY_COMPARE(page->table()->rowCount(), 2);
        QCOMPARE(page->table()->handle().rowAt(1)->cell(AdminField::name).toString(), QStringLiteral("Window Bay"));
        QCOMPARE(server.requests().back().path, QByteArray("/api/admin/shelves"));
        QCOMPARE(server.requests().back().query, QByteArray("page=1&limit=20"));
        // The sidebar marks the same index that was clicked, which is the new row's place after
        // the program's own kinds.
        QCOMPARE(sidebar->controller().selectedIndex(), int(adminKinds().size()));

        // Edit opens the row's own form with the record's key.
        page->editRow(0);
        // Row 0 is "Poetry Wall". The path carries its slug and not its id 1, because
        // AdminShelfFamily is keyed by &Shelf::slug.
        QTRY_COMPARE(app->router().currentPath(), QStringLiteral("/admin/shelves/poetry-wall"));
        // ShelfForm has no Q_OBJECT, which qobject_cast needs, so the cast is a plain
        // dynamic_cast.
        auto* form = dynamic_cast<ShelfForm*>(app->router().currentInnerScreen());
        QVERIFY(form);
        QCOMPARE(form->objectName(), QStringLiteral("EditShelf"));
        QCOMPARE(form->m_key, QStringLiteral("poetry-wall"));
    }

    // A row's form leads back to the row's own list: the authors' form, listed under
    // another path, goes back there and not to the authors.
    void aFormGoesBackToItsOwnKindsList()
    {
        std::vector<AdminKind> kinds = adminKinds();
        // Found by its path and not by an index, so the order of the program's rows does not
        // matter here.
        auto authors = std::find_if(
            kinds.begin(), kinds.end(), [](const AdminKind& k) { return k.routes.path == QLatin1String("authors"); });
        QVERIFY(authors != kinds.end());
        // Only the routes are replaced below; the list and the form stay the authors'. The same
        // form thus runs under two paths, and the back control shows which one it follows.
        AdminKind writers = *authors;
        writers.routes = {.path = QStringLiteral("writers"),
            .listName = QStringLiteral("AdminWriter"),
            .createName = QStringLiteral("CreateWriter"),
            .editName = QStringLiteral("EditWriter")};
        kinds.push_back(writers);

        FakeServer server;
        ServiceSettings settings;
        settings.baseUrl = server.apiRoot();
        // The app opens directly on the form, so no list has been shown that the back control
        // could simply return to.
        MyApp app(settings, nullptr, QStringLiteral("/admin/writers/create"), kinds);
        app.resize(1600, 800);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QWidget* form = app.router().currentInnerScreen();
        QVERIFY(form);
        QCOMPARE(form->objectName(), QStringLiteral("CreateWriter"));
        auto* back = form->findChild<QPushButton*>(QString::fromLatin1(DeskScreen::backControlName));
        QVERIFY(back);
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_COMPARE(app.router().currentPath(), QStringLiteral("/admin/writers"));
    }
};

QTEST_MAIN(TestAdminKinds)
#include "tst_admin_kinds.moc"
