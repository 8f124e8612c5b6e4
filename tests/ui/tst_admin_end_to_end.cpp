// The administrator's road through the list pages against the real library service:
// sign in, land in the administration area, search the users, return a lend and delete
// a category, and see both changes after opening the pages again.
#include "app/my_app.h"
#include "database/memory_secret_backend.h"
#include "database/shared_key_value.h"
#include "routes/router.h"
#include "session_fixture.h"
#include "task_helpers.h"
#include "test_support.h"
#include "ui/pages/admin/dashboard/main_dashboard.h"
#include "ui/pages/admin/list/admin_list_page.h"
#include "ui/pages/auth/login_page.h"
#include "ui/widgets/custom_datatable/custom_datatable.h"
#include "ui/widgets/custom_field/custom_text_field.h"
#include "ui/widgets/dialog/question_dialog.h"
#include "ui/widgets/sidebar/sidebar.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Upper limit in milliseconds for waits that depend on the service. A wait ends as soon as its
// condition holds, so a large value costs time only on failure.
constexpr int slow = 15000;

// Sends keystrokes to the editor of each field whose control has this name. If no name matches,
// nothing is typed and nothing fails here; the mistake shows only later, when the sign-in wait
// times out.
void type(QWidget* screen, const QString& controlName, const QString& text)
{
    for (auto* field : screen->findChildren<CustomTextField*>())
        if (field->control()->name() == controlName)
            QTest::keyClicks(field->editor(), text);
}

AdminListPage* listPage(MyApp& app)
{
    return qobject_cast<AdminListPage*>(app.router().currentInnerScreen());
}

// Taps a sidebar item and waits for its list to load.
AdminListPage* openFromSidebar(MyApp& app, int item, const QString& screen)
{
    // Null unless the dashboard is the current screen, so callers check the result before using
    // it.
    auto* shell = qobject_cast<MainDashboard*>(app.router().currentScreen());
    if (!shell)
        return nullptr;
    QTest::mouseClick(shell->sidebar()->itemButton(item), Qt::LeftButton);
    AdminListPage* page = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            // Looked up afresh on each poll, because the click can replace the inner screen and an
            // earlier pointer would then belong to the previous page.
            page = listPage(app);
            // The object name rules out the page that was open before the click. At least one row
            // is required, so an empty list runs into the timeout and gives null.
            return page && page->objectName() == screen && page->table()->rowCount() > 0
                && !page->table()->pager()->isFetching();
        },
        slow);
    // After a timeout, page may still point at a wrong or half-loaded page, so the wait's result
    // decides.
    return shown ? page : nullptr;
}

// Compares cells as text, so a numeric id must be passed as a string. Gives the first matching
// row, or -1 if there is none.
int rowWhere(CustomDatatable* table, const QString& field, const QString& value)
{
    for (int i = 0; i < table->rowCount(); ++i)
        if (table->handle().rowAt(i)->cell(field).toString() == value)
            return i;
    return -1;
}

void pressRowButton(AdminListPage* page, int row, int index)
{
    // The button is found by its rectangle within the "action" cell, and the click goes to the
    // viewport at that point. The row must exist, so callers rule out -1 first.
    const QRect at = page->table()->buttonRect(row, QStringLiteral("action"), index);
    QTest::mouseClick(page->table()->view()->viewport(), Qt::LeftButton, {}, at.center());
}

}  // namespace

class TestAdminEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One slot holds the whole journey because later steps build on earlier ones; the first failed
    // check ends it.
    void administratorWorksThroughTheLists();
};

void TestAdminEndToEnd::administratorWorksThroughTheLists()
{
    // Declared before the app, so it is destroyed after it.
    sbtest::ServerProcess server;
    useEmptySessionStore();
    const sbtest::Api api(server.port());

    // A reader's lend to return, and a category made only to be deleted.
    const std::string readerToken = api.login(sbtest::readerEmail, sbtest::readerPassword);
    const sbtest::Reply books = api.get("/api/books?page=1&limit=1");
    // A failed QCOMPARE leaves the test function, so the body below is read only after a 200
    // reply.
    QCOMPARE(books.status, 200);
    const std::string slug = books.body["data"]["data"][0]["slug"];
    const sbtest::Reply lend = api.post("/api/lends/" + slug,
        {{"start_date", sbtest::dateFromToday(0)}, {"finish_date", sbtest::dateFromToday(7)}}, readerToken);
    QCOMPARE(lend.status, 201);
    // Kept as text for both the row search and the request address later.
    const QString lendId = QString::number(lend.body["data"]["id"].get<int>());
    const std::string adminToken = api.login(sbtest::adminEmail, sbtest::adminPassword);
    const sbtest::Reply category = api.post("/api/admin/categories", {{"name", "Shelf To Clear"}}, adminToken);
    QCOMPARE(category.status, 201);

    ServiceSettings settings;
    settings.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(server.port()));
    MyApp app(settings);
    app.resize(1600, 900);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));

    app.router().replaceWith(QStringLiteral("/auth/login"));
    auto* login = qobject_cast<LoginPage*>(app.router().currentScreen());
    QVERIFY(login);
    type(login, QStringLiteral("email"), QString::fromStdString(sbtest::adminEmail));
    type(login, QStringLiteral("password"), QString::fromStdString(sbtest::adminPassword));
    QTest::mouseClick(login->signInButton(), Qt::LeftButton);
    // The dashboard must be in place before openFromSidebar can find its sidebar.
    QTRY_COMPARE_WITH_TIMEOUT(app.router().currentPath(), QStringLiteral("/admin"), slow);

    // Users: the search finds the demo reader.
    AdminListPage* users = openFromSidebar(app, 4, QStringLiteral("AdminUser"));
    QVERIFY(users);
    QTest::keyClicks(users->searchBox(), QStringLiteral("Silverbrook Reader"));
    QTRY_COMPARE_WITH_TIMEOUT(users->table()->rowCount(), 1, slow);
    QCOMPARE(users->table()->handle().rowAt(0)->cell(QStringLiteral("email")).toString(),
        QString::fromStdString(sbtest::readerEmail));
    QCOMPARE(users->table()->handle().rowAt(0)->cell(QStringLiteral("role")).toString(), QStringLiteral("User"));

    // Lends: return the reader's lend (Return is the first row button).
    AdminListPage* lends = openFromSidebar(app, 5, QStringLiteral("AdminLend"));
    QVERIFY(lends);
    int row = rowWhere(lends->table(), QStringLiteral("id"), lendId);
    QVERIFY(row >= 0);
    // Fixes the starting state, so the "Yes" read at the end proves a change.
    QCOMPARE(lends->table()->handle().rowAt(row)->cell(QStringLiteral("returned")).toString(), QStringLiteral("No"));
    pressRowButton(lends, row, 0);
    QuestionDialog* asked = nullptr;  // a return is confirmed first
    QTRY_VERIFY((asked = app.findChild<QuestionDialog*>()));
    QTest::mouseClick(asked->okButton(), Qt::LeftButton);
    // Each poll sends a new request, so this waits for the service itself to record the return,
    // not just for the page to show it.
    QTRY_VERIFY_WITH_TIMEOUT(
        api.get("/api/admin/lends/" + lendId.toStdString(), adminToken).body["data"]["returned"] == true, slow);

    // Categories: delete the one made for this test.
    AdminListPage* categories = openFromSidebar(app, 1, QStringLiteral("AdminCategory"));
    QVERIFY(categories);
    row = rowWhere(categories->table(), QStringLiteral("name"), QStringLiteral("Shelf To Clear"));
    QVERIFY(row >= 0);
    const int before = categories->table()->rowCount();
    pressRowButton(categories, row, 1);
    QuestionDialog* dialog = nullptr;
    // The lend's dialog may still exist as a hidden child, so only a visible one counts.
    const auto openQuestion = [&app] {
        for (auto* question : app.findChildren<QuestionDialog*>())
            if (question->isVisible())
                return question;
        // The cast gives both return statements the same type, which the lambda's deduced return
        // type requires.
        return static_cast<QuestionDialog*>(nullptr);
    };
    QTRY_VERIFY((dialog = openQuestion()));
    // Checks that the intended row was pressed before the deletion is confirmed.
    QCOMPARE(dialog->descriptionLabel()->text(), QStringLiteral("Do you want to delete Shelf To Clear?"));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // Compared without waiting, so the row must be gone when the click returns: 6 rows before
    // means 5 here.
    QCOMPARE(categories->table()->rowCount(), before - 1);

    // Opened again, the pages show what the service now holds.
    lends = openFromSidebar(app, 5, QStringLiteral("AdminLend"));
    QVERIFY(lends);
    row = rowWhere(lends->table(), QStringLiteral("id"), lendId);
    QCOMPARE(lends->table()->handle().rowAt(row)->cell(QStringLiteral("returned")).toString(), QStringLiteral("Yes"));
    categories = openFromSidebar(app, 1, QStringLiteral("AdminCategory"));
    QVERIFY(categories);
    // Here -1 is the wanted result. Another category must remain, since openFromSidebar needs at
    // least one row.
    QCOMPARE(rowWhere(categories->table(), QStringLiteral("name"), QStringLiteral("Shelf To Clear")), -1);
    QCOMPARE(categories->table()->rowCount(), before - 1);
}

QTEST_MAIN(TestAdminEndToEnd)
#include "tst_admin_end_to_end.moc"
