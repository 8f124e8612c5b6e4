// The six administration list pages, one family: paging through the table, the search
// rule, clearing the search, add and edit, the delete dialog with the service's answer,
// the lend page's "Return", and the cells built from the records. Every kind runs
// against the scriptable fake server on 127.0.0.1.
#include "app/my_app.h"
#include "app_under_test.h"
#include "database/memory_secret_backend.h"
#include "database/shared_key_value.h"
#include "fake_server.h"
#include "routes/router.h"
#include "ui/pages/admin/list/admin_list_page.h"
#include "ui/theme/theme.h"
#include "ui/widgets/custom_datatable/custom_datatable.h"
#include "ui/widgets/custom_datatable/datatable_model.h"
#include "ui/widgets/dialog/question_dialog.h"
#include "ui/widgets/snackbar/awesome_snackbar_content.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <algorithm>

// The six list pages, named as their screens.
enum class ListPage { AdminBook, AdminCategory, AdminAuthor, AdminPublisher, AdminUser, AdminLend, AdminHold };
// The test data tables hold their values by meta type, so the enum is declared to Qt before any
// column or QFETCH uses it.
Q_DECLARE_METATYPE(ListPage)

namespace {

struct Kind {
    const char* path;  // of the page
    const char* api;  // of its collection, without "/api"
    const char* searchApi;  // of its search, without the keyword
};

// Books are searched at "/api/books/search/", outside the admin prefix that the other searches
// share. Lends come from the default branch, so a new ListPage value without a case of its own
// would get the paths of the lends.
Kind kindOf(ListPage screen)
{
    switch (screen) {
    case ListPage::AdminBook:
        return {"/admin/books", "/api/admin/books", "/api/books/search/"};
    case ListPage::AdminCategory:
        return {"/admin/categories", "/api/admin/categories", "/api/admin/categories/search/"};
    case ListPage::AdminAuthor:
        return {"/admin/authors", "/api/admin/authors", "/api/admin/authors/search/"};
    case ListPage::AdminPublisher:
        return {"/admin/publishers", "/api/admin/publishers", "/api/admin/publishers/search/"};
    case ListPage::AdminUser:
        return {"/admin/users", "/api/admin/users", "/api/admin/users/search/"};
    case ListPage::AdminHold:
        return {"/admin/holds", "/api/admin/holds", ""};
    default:
        return {"/admin/lends", "/api/admin/lends", "/api/admin/lends/search/"};
    }
}

// Record n of a kind, named "Record n" in the cell the delete question names.
QByteArray recordJson(ListPage screen, int n)
{
    // The number goes into the id, the name and the slug alike: 2 gives id 2, "Record 2" and,
    // where the kind has one, "record-2". A test can so tell from a row which record it shows.
    const QByteArray id = QByteArray::number(n);
    switch (screen) {
    case ListPage::AdminBook:
        return R"({"id":)" + id + R"(,"title":"Record )" + id + R"(","slug":"record-)" + id
            + R"(","published_at":"2020-01-02T00:00:00.000000Z"})";
    case ListPage::AdminUser:
        return R"({"id":)" + id + R"(,"name":"Record )" + id + R"(","email":"r)" + id
            + R"(@example.org","role":{"id":2,"name":"reader"}})";
    // A lend has no name of its own. "Record n" is put into its user, because the name cell of a
    // lend is filled from there.
    case ListPage::AdminLend:
        return R"({"id":)" + id + R"(,"returned":false,"user":{"id":7,"name":"Record )" + id
            + R"(","email":"u@example.org"},"book":{"id":3,"title":"Book )" + id + R"("}})";
    case ListPage::AdminHold:
        return R"({"id":)" + id
            + R"(,"status":"waiting","position":1,"placed_at":"2027-01-02T10:00:00Z","user":{"id":7,"name":"Record )"
            + id + R"(","card":"P0000)" + id + R"("},"book":{"id":3,"title":"Book )" + id + R"(","slug":"book"}})";
    default:
        return R"({"id":)" + id + R"(,"name":"Record )" + id + R"(","slug":"record-)" + id + R"("})";
    }
}

// The numbers are written as given and not checked against the records, so a test can send 30
// records and still say that there are 2 pages and 35 records in all.
QByteArray pageJson(const QList<QByteArray>& records, int current, int total, int count)
{
    return R"({"data":{"current_page":)" + QByteArray::number(current) + R"(,"total_page":)" + QByteArray::number(total)
        + R"(,"total_records":)" + QByteArray::number(count) + R"(,"data":[)" + records.join(',') + "]}}";
}

// Page `page` of `count` records of a kind, 20 to a page.
QByteArray recordsPage(ListPage screen, int page, int count)
{
    QList<QByteArray> records;
    // With 45 records page 1 runs from 1 to 20, page 2 from 21 to 40 and page 3 from 41 to 45. A
    // page past the end has no records.
    for (int n = (page - 1) * 20 + 1; n <= qMin(count, page * 20); ++n)
        records.append(recordJson(screen, n));
    // Rounds the page count up in whole numbers: 45 records give 64 / 20 = 3 pages, 30 give 49 /
    // 20 = 2, and 3 give 22 / 20 = 1.
    return pageJson(records, page, (count + 19) / 20, count);
}

ScriptedReply ok(const QByteArray& body)
{
    return ScriptedReply::json(200, body);
}

// Owns the app and looks the page and its table up anew at each call, because the router changes
// the inner screen while a test runs. A table pointer kept by a test is good only as long as its
// page is.
struct ListScreen {
    std::unique_ptr<MyApp> app;
    // Null while another screen shows, such as an edit form. table() does not check for that, so
    // it may be called only while a list is open.
    AdminListPage* page() const { return qobject_cast<AdminListPage*>(app->router().currentInnerScreen()); }
    CustomDatatable* table() const { return page()->table(); }
};

// The page of a kind, open and showing its first reply.
ListScreen openList(FakeServer& server, ListPage screen)
{
    return ListScreen{uitest::openApp(server, QString::fromLatin1(kindOf(screen).path), QSize(1600, 800))};
}

bool waitIdle(CustomDatatable* table)
{
    // The row count alone does not tell that the fetch is over, so tests ask for both before they
    // scroll or type. The result is false when the wait times out.
    return QTest::qWaitFor([table] { return !table->pager()->isFetching() && !table->isLoadingShown(); });
}

void scrollToEnd(CustomDatatable* table)
{
    QScrollBar* bar = table->view()->verticalScrollBar();
    // New rows reach the scroll bar once the view has laid them out.
    [[maybe_unused]] const bool scrollable = QTest::qWaitFor([bar] { return bar->maximum() > 0; });
    // A wait that ran out is let pass: the maximum is then 0, the bar stays where it is, and the
    // caller's own check reports it. Otherwise reaching the end is what makes the table ask for
    // its next page.
    bar->setValue(bar->maximum());
}

QStringList cells(CustomDatatable* table, const QString& field)
{
    // The values come in the order of the rows, so one comparison with a list covers the content,
    // the order and the number of rows.
    QStringList values;
    for (int i = 0; i < table->rowCount(); ++i)
        values.append(table->handle().rowAt(i)->cell(field).toString());
    return values;
}

// Presses the row button with this label in the row shown at `row`.
bool pressRowButton(AdminListPage* page, int row, const QString& label)
{
    // A button is found by its place in this list. Without "Return", Edit is 0 and Delete is 1;
    // with it in front they are 1 and 2. The list must keep the order in which the page shows its
    // buttons.
    QStringList labels{QStringLiteral("Edit"), QStringLiteral("Delete")};
    if (page->definition().returnsLends())
        labels.prepend(QStringLiteral("Return"));
    const QRect at = page->table()->buttonRect(row, QStringLiteral("action"), int(labels.indexOf(label)));
    // An empty rectangle means that there is nothing to press. True says only that a click was
    // sent: on a disabled button it does nothing, which the test of returned lends builds on.
    if (at.isEmpty())
        return false;
    // The rectangle is in the coordinates of the viewport, so the click goes there and not to the
    // view around it.
    QTest::mouseClick(page->table()->view()->viewport(), Qt::LeftButton, {}, at.center());
    return true;
}

QuestionDialog* openDialog(QWidget* window)
{
    // A dialog that was closed may still be a child of the window, so hidden ones are passed over.
    for (auto* dialog : window->findChildren<QuestionDialog*>())
        if (dialog->isVisible())
            return dialog;
    // Null is an answer too: tests use it to show that a click has closed the question.
    return nullptr;
}

QStringList requestLines(const FakeServer& server)
{
    // A line reads like "GET /api/admin/books?page=1&limit=20"; the question mark is there only
    // when the request had a query. The lines keep the order of the server's record.
    QStringList lines;
    for (const RecordedRequest& request : server.requests())
        lines.append(QString::fromLatin1(
            request.method + ' ' + request.path + (request.hasQuery ? '?' + request.query : QByteArray())));
    return lines;
}

QString pageQuery(const Kind& kind, int page)
{
    // The limit of 20 is the page size that recordsPage cuts by. Searches ask with a limit of 1000
    // and are compared with their own text.
    return QStringLiteral("GET %1?page=%2&limit=20").arg(QString::fromLatin1(kind.api)).arg(page);
}

}  // namespace

class TestAdminLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, so the memory backend is in place before any app is opened.
    void initTestCase() { SharedKeyValue::useSecretBackend(std::make_shared<MemorySecretBackend>()); }
    void pagesUntilTheLastPage_data() { kinds(); }
    void pagesUntilTheLastPage();
    void searchesFromThreeCharacters_data() { kinds(); }
    void searchesFromThreeCharacters();
    void aSearchPagesThroughEveryMatch_data() { kinds(); }
    void aSearchPagesThroughEveryMatch();
    void clearingAfterTheLastPageReloadsPageOneOnly_data() { kinds(); }
    void clearingAfterTheLastPageReloadsPageOneOnly();
    void addAndEditOpenTheForms_data() { kinds(); }
    void addAndEditOpenTheForms();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void failedLoadsShowInTheTable_data() { kinds(); }
    void failedLoadsShowInTheTable();
    void returnIsDisabledForReturnedLendsAndReloads();
    void anEndedSessionIsAnsweredBySignInAlone_data();
    void anEndedSessionIsAnsweredBySignInAlone();
    void aSearchWithoutMatchesSaysSo();
    void aReloadDuringASearchRepeatsTheSearch_data();
    void aReloadDuringASearchRepeatsTheSearch();
    void cellsFromTheRecords_data();
    void cellsFromTheRecords();
    void rowsCarryTheirRecordsKey_data() { kinds(); }
    void rowsCarryTheirRecordsKey();
    void columnsFillTheWidthAndButtonsFitTheirCells_data();
    void columnsFillTheWidthAndButtonsFitTheirCells();
    void everyRowsDeleteIsInViewAtTheSmallestWindow_data();
    void everyRowsDeleteIsInViewAtTheSmallestWindow();

private:
    // Not a slot, so QTest does not take it for a test. The _data slots call it to fill their
    // tables.
    static void kinds();
};

void TestAdminLists::kinds()
{
    // QFETCH finds the value by this name and type, so both must match the variable in each test
    // that uses these rows.
    QTest::addColumn<ListPage>("screen");
    QTest::newRow("books") << ListPage::AdminBook;
    QTest::newRow("categories") << ListPage::AdminCategory;
    QTest::newRow("authors") << ListPage::AdminAuthor;
    QTest::newRow("publishers") << ListPage::AdminPublisher;
    QTest::newRow("users") << ListPage::AdminUser;
    // Holds are not among these rows: these tests press Edit and use the search box, and kindOf
    // gives holds no search. They have a row in the test of the smallest window.
    QTest::newRow("lends") << ListPage::AdminLend;
}

void TestAdminLists::pagesUntilTheLastPage()
{
    QFETCH(ListPage, screen);
    // 45 records make pages of 20, 20 and 5. All three replies are queued before the app opens and
    // are used up in turn, one for each request.
    FakeServer server;
    for (int page = 1; page <= 3; ++page)
        server.enqueue(ok(recordsPage(screen, page, 45)));
    ListScreen list = openList(server, screen);
    CustomDatatable* table = list.table();
    QTRY_COMPARE(table->rowCount(), 20);
    QVERIFY(waitIdle(table));
    // The next page is asked for only when the end is reached, and only after the fetch before it
    // is over; hence the wait before each scroll.
    scrollToEnd(table);
    QTRY_COMPARE(table->rowCount(), 40);
    QVERIFY(waitIdle(table));
    scrollToEnd(table);
    QTRY_COMPARE(table->rowCount(), 45);
    QVERIFY(waitIdle(table));
    scrollToEnd(table);
    // A request that must not come gives no signal, so the test allows it 100 ms and then compares
    // the whole list of requests.
    QTest::qWait(100);
    const Kind kind = kindOf(screen);
    QCOMPARE(requestLines(server), (QStringList{pageQuery(kind, 1), pageQuery(kind, 2), pageQuery(kind, 3)}));
    QCOMPARE(cells(table, QStringLiteral("id")).last(), QStringLiteral("45"));
    // The counter holds the page to ask for next. It starts at 1 and goes up with each page
    // loaded, so after three pages it is 4.
    QCOMPARE(list.page()->pageCounter(), 4);
}

void TestAdminLists::searchesFromThreeCharacters()
{
    QFETCH(ListPage, screen);
    const Kind kind = kindOf(screen);
    FakeServer server;
    // 45 records, so that there still is a page 2 to ask for once the search has been cleared.
    server.enqueue(ok(recordsPage(screen, 1, 45)));
    ListScreen list = openList(server, screen);
    CustomDatatable* table = list.table();
    QTRY_COMPARE(table->rowCount(), 20);
    QVERIFY(waitIdle(table));

    // Records 33 and 34 are not on page 1, so their ids show that the rows came from the search.
    server.enqueue(ok(pageJson({recordJson(screen, 33), recordJson(screen, 34)}, 1, 1, 2)));
    QTest::keyClicks(list.page()->searchBox(), QStringLiteral("ab"));
    QTest::qWait(100);
    QCOMPARE(server.requestCount(), 1);  // one or two characters send nothing
    QTest::keyClicks(list.page()->searchBox(), QStringLiteral("c"));
    QTRY_COMPARE(cells(table, QStringLiteral("id")), (QStringList{"33", "34"}));
    QVERIFY(waitIdle(table));
    // The words are added to the end of the search path, and the search starts at its own page 1.
    QCOMPARE(requestLines(server).last(), QStringLiteral("GET %1abc?page=1&limit=1000").arg(kind.searchApi));
    QCOMPARE(list.page()->pageCounter(), 2);  // a search leaves the counter alone

    // Clearing the box shows page 1 again; the next scroll asks for page 2.
    server.enqueue(ok(recordsPage(screen, 1, 45)));
    // Meant for the scroll, though queued here. If clearing the box sent two requests, the second
    // would take this reply early.
    server.enqueue(ok(recordsPage(screen, 2, 45)));
    list.page()->searchBox()->clear();
    QTRY_COMPARE(table->rowCount(), 20);
    QVERIFY(waitIdle(table));
    QCOMPARE(cells(table, QStringLiteral("id")).first(), QStringLiteral("1"));
    QCOMPARE(requestLines(server).last(), pageQuery(kind, 1));
    scrollToEnd(table);
    QTRY_COMPARE(table->rowCount(), 40);
    // Page 2, although a search came in between: the list goes on from the page 1 that was just
    // loaded again.
    QCOMPARE(requestLines(server).last(), pageQuery(kind, 2));
}

// A search's matches are paged like the list: scrolling to the end of them asks for
// their next page until the service says it gave the last, and nothing more after that.
void TestAdminLists::aSearchPagesThroughEveryMatch()
{
    QFETCH(ListPage, screen);
    const Kind kind = kindOf(screen);
    FakeServer server;
    // The list has one page only, so a page 2 asked for later can only be the search's.
    server.enqueue(ok(recordsPage(screen, 1, 3)));
    ListScreen list = openList(server, screen);
    CustomDatatable* table = list.table();
    QTRY_COMPARE(table->rowCount(), 3);
    QVERIFY(waitIdle(table));

    QList<QByteArray> first;
    // The ids run from 101 to 130, apart from the list's 1 to 3, so that the two cannot be mixed
    // up.
    for (int n = 1; n <= 30; ++n)
        first.append(recordJson(screen, 100 + n));
    // The reply says that there are 2 pages, although 30 records are far below the limit of 1000.
    // Paging has to follow what the reply says and not compare the number of rows with the limit.
    server.enqueue(ok(pageJson(first, 1, 2, 35)));
    // "r" and "re" send nothing, so these three keys make one request, and one reply is enough.
    QTest::keyClicks(list.page()->searchBox(), QStringLiteral("rec"));
    QTRY_COMPARE(table->rowCount(), 30);
    QVERIFY(waitIdle(table));

    QList<QByteArray> second;
    for (int n = 31; n <= 35; ++n)
        second.append(recordJson(screen, 100 + n));
    server.enqueue(ok(pageJson(second, 2, 2, 35)));
    scrollToEnd(table);
    QTRY_COMPARE(table->rowCount(), 35);
    QCOMPARE(requestLines(server).last(), QStringLiteral("GET %1rec?page=2&limit=1000").arg(kind.searchApi));
    QCOMPARE(cells(table, QStringLiteral("id")).last(), QStringLiteral("135"));
    QVERIFY(waitIdle(table));
    // Taken once the table is idle, so that the request for page 2 is already counted.
    const int asked = server.requestCount();
    scrollToEnd(table);
    QTest::qWait(100);
    QCOMPARE(server.requestCount(), asked);
    QCOMPARE(list.page()->pageCounter(), 2);  // the whole list's counter is left alone
}

void TestAdminLists::clearingAfterTheLastPageReloadsPageOneOnly()
{
    QFETCH(ListPage, screen);
    const Kind kind = kindOf(screen);
    FakeServer server;
    // 30 records make pages of 20 and 10. Both are loaded before the search, so the list has
    // reached its end by then.
    server.enqueue(ok(recordsPage(screen, 1, 30)));
    server.enqueue(ok(recordsPage(screen, 2, 30)));
    ListScreen list = openList(server, screen);
    CustomDatatable* table = list.table();
    QTRY_COMPARE(table->rowCount(), 20);
    QVERIFY(waitIdle(table));
    scrollToEnd(table);
    QTRY_COMPARE(table->rowCount(), 30);
    QVERIFY(waitIdle(table));

    server.enqueue(ok(pageJson({recordJson(screen, 5)}, 1, 1, 1)));
    // For clearing the box. The search takes the reply queued before it, so the order of the two
    // matters.
    server.enqueue(ok(recordsPage(screen, 1, 30)));
    QTest::keyClicks(list.page()->searchBox(), QStringLiteral("rec"));
    QTRY_COMPARE(table->rowCount(), 1);
    QVERIFY(waitIdle(table));
    list.page()->searchBox()->clear();
    QTRY_COMPARE(table->rowCount(), 20);
    QVERIFY(waitIdle(table));
    scrollToEnd(table);
    // The end of the list was reached before the search, so this scroll is to send nothing. The 20
    // rows of page 1 stay.
    QTest::qWait(100);
    QCOMPARE(table->rowCount(), 20);
    // The four are page 1, page 2, the search and page 1 again.
    QCOMPARE(requestLines(server).size(), 4);
    QCOMPARE(requestLines(server).last(), pageQuery(kind, 1));
}

void TestAdminLists::addAndEditOpenTheForms()
{
    QFETCH(ListPage, screen);
    FakeServer server;
    server.enqueue(ok(recordsPage(screen, 1, 3)));
    ListScreen list = openList(server, screen);
    QTRY_COMPARE(list.table()->rowCount(), 3);
    QVERIFY(waitIdle(list.table()));
    const QString path = QString::fromLatin1(kindOf(screen).path);
    // Users and lends are named in the path by their id, the other four kinds by their slug.
    const bool byId = screen == ListPage::AdminUser || screen == ListPage::AdminLend;
    // Only paths are compared from here on, so no replies are queued for the form or for the list
    // opened again.
    Router& router = list.app->router();

    QVERIFY(pressRowButton(list.page(), 1, QStringLiteral("Edit")));
    // Rows count from 0, so row 1 is record 2: "/2" for the kinds named by id and "/record-2" for
    // the others.
    QTRY_COMPARE(router.currentPath(), path + (byId ? QStringLiteral("/2") : QStringLiteral("/record-2")));

    // The form is still loading its record; leaving it takes its busy cover away at once.
    router.replaceWith(path);
    // Checked without waiting, since the cover has to be gone by the time replaceWith returns.
    QVERIFY(!list.app->findChild<QWidget*>(QStringLiteral("busyOverlay"))->isVisible());
    // page() is null until the router shows the list again, and the next line uses it unchecked.
    QTRY_VERIFY(list.page());
    QTest::mouseClick(list.page()->addButton(), Qt::LeftButton);
    QTRY_COMPARE(router.currentPath(), path + QStringLiteral("/create"));
}

void TestAdminLists::deleteAsksFirst_data()
{
    QTest::addColumn<ListPage>("screen");
    QTest::addColumn<QString>("answer");  // "Cancel", "Yes" (accepted) or "refused"
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("deletePath");
    // Three answers for each of the six kinds make 18 runs, with names such as "books Cancel".
    for (const char* answer : {"Cancel", "Yes", "refused"}) {
        const auto row = [answer](const char* name, ListPage screen, const char* question, const char* path) {
            QTest::addRow("%s %s", name, answer)
                << screen << QString::fromLatin1(answer) << QString::fromLatin1(question) << QString::fromLatin1(path);
        };
        row("books", ListPage::AdminBook, "Do you want to delete Record 2?", "/api/admin/books/record-2");
        row("categories", ListPage::AdminCategory, "Do you want to delete Record 2?", "/api/admin/categories/record-2");
        row("authors", ListPage::AdminAuthor, "Do you want to delete Record 2?", "/api/admin/authors/record-2");
        row("publishers", ListPage::AdminPublisher, "Do you want to delete Record 2?",
            "/api/admin/publishers/record-2");
        row("users", ListPage::AdminUser, "Do you want to delete Record 2?", "/api/admin/users/2");
        // A lend has no name to ask about, so the question names its user and adds "'s lend".
        row("lends", ListPage::AdminLend, "Do you want to delete Record 2's lend?", "/api/admin/lends/2");
    }
}

void TestAdminLists::deleteAsksFirst()
{
    QFETCH(ListPage, screen);
    QFETCH(QString, answer);
    QFETCH(QString, question);
    QFETCH(QString, deletePath);
    const Kind kind = kindOf(screen);
    FakeServer server;
    server.enqueue(ok(recordsPage(screen, 1, 3)));
    ListScreen list = openList(server, screen);
    CustomDatatable* table = list.table();
    QTRY_COMPARE(table->rowCount(), 3);
    QVERIFY(waitIdle(table));

    const bool refused = answer == QLatin1String("refused");
    // The service answers the delete slowly, so the row is seen leaving before it does.
    ScriptedReply reply = refused ? ScriptedReply::json(403, R"({"meta":{"message":"This record is still in use."}})")
                                  : ScriptedReply::json(200, R"({"data":null})");
    reply.delayMs = 300;
    // Taken by the DELETE, because the page's own reply is already used up. After "Cancel" neither
    // this one nor the next is asked for.
    server.enqueue(reply);
    server.enqueue(ok(recordsPage(screen, 1, 3)));  // the reload after a refusal

    QVERIFY(pressRowButton(list.page(), 1, QStringLiteral("Delete")));
    QuestionDialog* dialog = nullptr;
    // The assignment is part of the retried expression, so `dialog` is set as soon as a question
    // is visible. The extra brackets show that it is not a comparison.
    QTRY_VERIFY((dialog = openDialog(list.app.get())));
    QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Are you sure?"));
    QCOMPARE(dialog->descriptionLabel()->text(), question);
    QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
    QCOMPARE(dialog->okButton()->text(), QStringLiteral("Yes"));

    if (answer == QLatin1String("Cancel")) {
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QVERIFY(!openDialog(list.app.get()));
        QTest::qWait(100);
        QCOMPARE(table->rowCount(), 3);
        // The one request is the page itself, so "Cancel" has sent nothing.
        QCOMPARE(server.requestCount(), 1);
        return;
    }
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QVERIFY(!openDialog(list.app.get()));
    // Compared without a retry: the reply is 300 ms away, so a row missing now was taken out
    // before the service answered.
    QCOMPARE(cells(table, QStringLiteral("id")), (QStringList{"1", "3"}));  // at once
    QTRY_COMPARE(server.requestCount(), 2);
    QCOMPARE(requestLines(server).at(1), QStringLiteral("DELETE ") + deletePath);
    if (!refused) {
        // Longer than the 300 ms of the reply, so the answer has come by now. After it the row
        // must stay away, no card may show and no reload may follow.
        QTest::qWait(500);
        QCOMPARE(cells(table, QStringLiteral("id")), (QStringList{"1", "3"}));
        QVERIFY(uitest::cardTexts(list.app.get()).isEmpty());
        QCOMPARE(server.requestCount(), 2);
        return;
    }
    // Refused: the failure card tells why and page 1 shows what the service still holds.
    QTRY_COMPARE(uitest::cardTexts(list.app.get()).size(), 1);
    // The text comes from the body of the 403, so the card passes on the service's own reason.
    QVERIFY(uitest::cardTexts(list.app.get()).first().contains(QStringLiteral("This record is still in use.")));
    QTRY_COMPARE(cells(table, QStringLiteral("id")), (QStringList{"1", "2", "3"}));
    // Request 0 is the page and request 1 the DELETE, so the reload stands at 2.
    QCOMPARE(requestLines(server).at(2), pageQuery(kind, 1));
}

void TestAdminLists::failedLoadsShowInTheTable()
{
    QFETCH(ListPage, screen);
    const Kind kind = kindOf(screen);
    FakeServer server;
    // The very first load fails, so there are no earlier rows and the table has only the message
    // to show.
    server.enqueue(ScriptedReply::json(500, R"({"meta":{"message":"The shelves are closed."}})"));
    server.enqueue(ok(recordsPage(screen, 1, 3)));
    ListScreen list = openList(server, screen);
    CustomDatatable* table = list.table();
    QTRY_COMPARE(table->failureText(), QStringLiteral("The shelves are closed."));
    // A failed load does not count, so "Try again" asks for page 1 and not for page 2.
    QCOMPARE(list.page()->pageCounter(), 1);
    QTest::mouseClick(table->tryAgainButton(), Qt::LeftButton);
    QTRY_COMPARE(table->rowCount(), 3);
    QVERIFY(waitIdle(table));
    QVERIFY(table->failureText().isEmpty());

    // A failed search shows there too, and "Try again" repeats the search.
    server.enqueue(ScriptedReply::json(500, R"({"meta":{"message":"Search is down."}})"));
    // For "Try again"; the failed search before it takes the 500.
    server.enqueue(ok(pageJson({recordJson(screen, 2)}, 1, 1, 1)));
    QTest::keyClicks(list.page()->searchBox(), QStringLiteral("rec"));
    QTRY_COMPARE(table->failureText(), QStringLiteral("Search is down."));
    // The failure text may show before the fetch is over, so the button is pressed only when the
    // table is idle.
    QVERIFY(waitIdle(table));
    QTest::mouseClick(table->tryAgainButton(), Qt::LeftButton);
    QTRY_COMPARE(cells(table, QStringLiteral("id")), QStringList{"2"});
    QVERIFY(table->failureText().isEmpty());
    // The repeated request has the same words and the same page as the failed one; it does not
    // fall back to the whole list.
    QCOMPARE(requestLines(server).last(), QStringLiteral("GET %1rec?page=1&limit=1000").arg(kind.searchApi));

    // So does a failed reload after clearing the box.
    server.enqueue(ScriptedReply::json(500, R"({"meta":{"message":"Reload failed."}})"));
    list.page()->searchBox()->clear();
    QTRY_COMPARE(table->failureText(), QStringLiteral("Reload failed."));
    QVERIFY(waitIdle(table));
    // The row found by the search must not stay under the message, where it would look like a part
    // of the list.
    QCOMPARE(table->rowCount(), 0);
}

void TestAdminLists::returnIsDisabledForReturnedLendsAndReloads()
{
    // Written out by hand, because recordJson gives only lends that are not returned, all with the
    // same flag.
    const QByteArray returned
        = R"({"id":1,"returned":true,"user":{"id":7,"name":"Ann","email":"a@example.org"},"book":{"id":3,"title":"Dune"}})";
    const QByteArray open
        = R"({"id":2,"returned":false,"user":{"id":7,"name":"Ann","email":"a@example.org"},"book":{"id":4,"title":"Emma"}})";
    // The same lend as `open` with only its flag changed, as the service would give it after the
    // return.
    const QByteArray nowReturned
        = R"({"id":2,"returned":true,"user":{"id":7,"name":"Ann","email":"a@example.org"},"book":{"id":4,"title":"Emma"}})";
    FakeServer server;
    server.enqueue(ok(pageJson({returned, open}, 1, 1, 2)));
    ListScreen list = openList(server, ListPage::AdminLend);
    CustomDatatable* table = list.table();
    QTRY_COMPARE(table->rowCount(), 2);
    QVERIFY(waitIdle(table));
    QCOMPARE(cells(table, QStringLiteral("returned")), (QStringList{"Yes", "No"}));

    QVERIFY(pressRowButton(list.page(), 0, QStringLiteral("Return")));  // disabled: nothing
    QTest::qWait(100);
    // The disabled button was clicked and no dialog was answered, so the count must still be that
    // of the page alone.
    QCOMPARE(server.requestCount(), 1);

    // The return and the reload run side by side; the return's body is not read, so both
    // get the page and either may come first.
    const QByteArray after = pageJson({returned, nowReturned}, 1, 1, 2);
    server.enqueue(ok(after));
    server.enqueue(ok(after));
    QVERIFY(pressRowButton(list.page(), 1, QStringLiteral("Return")));
    // Asked first, naming the book and the reader; Cancel sends nothing.
    QuestionDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog(list.app.get())));
    // Both names come from the lend itself: "Emma" from its book and "Ann" from its user.
    QCOMPARE(dialog->descriptionLabel()->text(), QStringLiteral("Mark \u201CEmma\u201D, lent to Ann, as returned?"));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QTest::qWait(100);
    QCOMPARE(server.requestCount(), 1);
    QVERIFY(pressRowButton(list.page(), 1, QStringLiteral("Return")));
    // Pressing again brings a new question, so the dialog is looked up again and the pointer to
    // the cancelled one is not used.
    QTRY_VERIFY((dialog = openDialog(list.app.get())));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // The page, the return and the reload make three.
    QTRY_COMPARE(server.requestCount(), 3);
    // mid(1) leaves out the first load of the page. The other two may come in either order, so
    // they are sorted, which puts "GET" before "POST".
    QStringList sent = requestLines(server).mid(1);
    sent.sort();
    QCOMPARE(sent, (QStringList{pageQuery(kindOf(ListPage::AdminLend), 1), "POST /api/admin/lends/return/2"}));
    QTRY_COMPARE(cells(table, QStringLiteral("returned")), (QStringList{"Yes", "Yes"}));
    QVERIFY(waitIdle(table));
    // A reload starts counting again from page 1, so the counter is 2 as after opening and not 3.
    QCOMPARE(list.page()->pageCounter(), 2);
}

void TestAdminLists::anEndedSessionIsAnsweredBySignInAlone_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("requests");  // all the page may send
    QTest::newRow("delete") << "Delete" << 2;  // the page, the delete
    QTest::newRow("return") << "Return" << 3;  // the page, the return and its reload side by side
}

// A 401 on a row action ends the session: the sign-in screen shows, with no failure
// card over it (only the word why it came) and no further request.
void TestAdminLists::anEndedSessionIsAnsweredBySignInAlone()
{
    QFETCH(QString, action);
    QFETCH(int, requests);
    const QByteArray open
        = R"({"id":2,"returned":false,"user":{"id":7,"name":"Ann","email":"a@example.org"},"book":{"id":4,"title":"Emma"}})";
    FakeServer server;
    server.enqueue(ok(pageJson({open}, 1, 1, 1)));
    ListScreen list = openList(server, ListPage::AdminLend);
    QTRY_COMPARE(list.table()->rowCount(), 1);
    QVERIFY(waitIdle(list.table()));
    // Starts at 1 because the page has had its reply. "Delete" queues one 401 and "Return" queues
    // two, so that its return and its reload are both turned away.
    for (int i = 1; i < requests; ++i)
        server.enqueue(ScriptedReply::json(401, R"({"meta":{"message":"Unauthenticated."}})"));

    QVERIFY(pressRowButton(list.page(), 0, action));
    QuestionDialog* dialog = nullptr;  // both ask first
    QTRY_VERIFY((dialog = openDialog(list.app.get())));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QTRY_COMPARE(list.app->router().currentPath(), QStringLiteral("/auth/login"));
    // Nothing marks the absence of a late card or request, so both get 600 ms to show up before
    // they are ruled out.
    QTest::qWait(600);
    // The whole list is compared: one card, even when two requests were answered with 401, and
    // none with the text "Unauthenticated.".
    QCOMPARE(uitest::cardTexts(list.app.get()),
        QStringList{QStringLiteral("Signed out | Your session ended; sign in again to go on")});
    // For "return" this is 3, the same number of requests as with a live session; the ended
    // session adds none.
    QCOMPARE(server.requestCount(), requests);
}

void TestAdminLists::aSearchWithoutMatchesSaysSo()
{
    FakeServer server;
    server.enqueue(ok(recordsPage(ListPage::AdminCategory, 1, 3)));
    ListScreen list = openList(server, ListPage::AdminCategory);
    CustomDatatable* table = list.table();
    QTRY_COMPARE(table->rowCount(), 3);
    QVERIFY(waitIdle(table));
    QVERIFY(!table->emptyLabel()->isVisible());

    // The first of two empty replies. "dune" has four letters, so the search goes out at the third
    // and again at the fourth.
    server.enqueue(ok(pageJson({}, 1, 1, 0)));
    server.enqueue(ok(pageJson({}, 1, 1, 0)));
    QTest::keyClicks(list.page()->searchBox(), QStringLiteral("dune"));
    QTRY_COMPARE(server.requestCount(), 3);  // "dun", then "dune"
    QVERIFY(waitIdle(table));
    // The text names the words of the last search. "dun" had an empty answer as well, and its text
    // must not be left standing.
    QTRY_COMPARE(table->emptyStateText(), QStringLiteral("Nothing matches \u201Cdune\u201D."));
    QVERIFY(table->emptyLabel()->isVisible());

    // The full list again: the words of the search are gone.
    server.enqueue(ok(recordsPage(ListPage::AdminCategory, 1, 3)));
    list.page()->searchBox()->clear();
    QTRY_COMPARE(table->rowCount(), 3);
    QVERIFY(waitIdle(table));
    QVERIFY(!table->emptyLabel()->isVisible());
}

// A Return, or a refused delete, reloads what the table shows: during a search that is
// the search again, and the box keeps its words.
void TestAdminLists::aReloadDuringASearchRepeatsTheSearch_data()
{
    QTest::addColumn<ListPage>("screen");
    QTest::addColumn<QString>("action");
    QTest::newRow("return a lend") << ListPage::AdminLend << QStringLiteral("Return");
    QTest::newRow("refused delete") << ListPage::AdminCategory << QStringLiteral("Delete");
}

void TestAdminLists::aReloadDuringASearchRepeatsTheSearch()
{
    QFETCH(ListPage, screen);
    QFETCH(QString, action);
    const Kind kind = kindOf(screen);
    FakeServer server;
    server.enqueue(ok(recordsPage(screen, 1, 3)));
    ListScreen list = openList(server, screen);
    CustomDatatable* table = list.table();
    QTRY_COMPARE(table->rowCount(), 3);
    QVERIFY(waitIdle(table));

    // Record 1 is left out, so the rows of the search differ from the three of the whole list.
    const QByteArray matches = pageJson({recordJson(screen, 2), recordJson(screen, 3)}, 1, 1, 2);
    server.enqueue(ok(matches));
    QTest::keyClicks(list.page()->searchBox(), QStringLiteral("rec"));
    QTRY_COMPARE(cells(table, QStringLiteral("id")), (QStringList{"2", "3"}));
    QVERIFY(waitIdle(table));
    // By now the page and the search have been sent. Later checks look only at what comes after
    // this count.
    const int before = server.requestCount();

    if (action == QLatin1String("Return")) {
        // The return and the search run side by side and get the same answer.
        server.enqueue(ok(matches));
        server.enqueue(ok(matches));
        QVERIFY(pressRowButton(list.page(), 0, QStringLiteral("Return")));
        QuestionDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog(list.app.get())));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    } else {
        server.enqueue(ScriptedReply::json(403, R"({"meta":{"message":"This record is still in use."}})"));
        // The DELETE comes first and takes the 403; the search that follows the refusal takes this
        // reply.
        server.enqueue(ok(matches));
        QVERIFY(pressRowButton(list.page(), 0, QStringLiteral("Delete")));
        QuestionDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog(list.app.get())));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        // The card shows that the refusal has arrived, so the reload is on its way or done.
        QTRY_COMPARE(uitest::cardTexts(list.app.get()).size(), 1);
    }
    // One request for the action and one for the reload, whichever action it was.
    QTRY_COMPARE(server.requestCount(), before + 2);
    QVERIFY(waitIdle(table));
    // Looked for among the new requests and not taken as the last one, because the return and its
    // search can arrive in either order.
    QVERIFY(
        requestLines(server).mid(before).contains(QStringLiteral("GET %1rec?page=1&limit=1000").arg(kind.searchApi)));
    QCOMPARE(list.page()->searchBox()->text(), QStringLiteral("rec"));
    // After the refused delete record 2 is back in its place; after the return the same matches
    // are shown again.
    QTRY_COMPARE(cells(table, QStringLiteral("id")), (QStringList{"2", "3"}));
    // Leaves time for a reload of the whole list on top of the search, which would raise the
    // count.
    QTest::qWait(100);
    QCOMPARE(server.requestCount(), before + 2);
}

void TestAdminLists::cellsFromTheRecords_data()
{
    QTest::addColumn<ListPage>("screen");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");
    // The letters are the wrong way round in both parts, so the test covers both raising the first
    // and lowering the rest: "aDMIN" becomes "Admin".
    QTest::newRow("admin role capitalised")
        << ListPage::AdminUser << QByteArray(R"({"id":1,"name":"A","email":"a@x.org","role":{"id":1,"name":"aDMIN"}})")
        << "role"
        << "Admin";
    // A record may come without its nested object. The cell is then empty, and the row is still
    // shown.
    QTest::newRow("no role, empty") << ListPage::AdminUser << QByteArray(R"({"id":1,"name":"A","email":"a@x.org"})")
                                    << "role"
                                    << "";
    // "name" is the field of the cell, not a key at the top of the record: it is read from the
    // nested user, as "title" is from the nested book.
    QTest::newRow("lend user's name")
        << ListPage::AdminLend
        << QByteArray(R"({"id":1,"returned":false,"user":{"id":7,"name":"Ann","email":"a@x.org"}})") << "name"
        << "Ann";
    QTest::newRow("lend without user") << ListPage::AdminLend << QByteArray(R"({"id":1,"returned":false})") << "name"
                                       << "";
    QTest::newRow("lend book's title") << ListPage::AdminLend
                                       << QByteArray(R"({"id":1,"returned":true,"book":{"id":3,"title":"Dune"}})")
                                       << "title"
                                       << "Dune";
    QTest::newRow("lend without book") << ListPage::AdminLend << QByteArray(R"({"id":1,"returned":true})") << "title"
                                       << "";
    // The flag is shown as a word, so the record holds true and the cell "Yes".
    QTest::newRow("returned") << ListPage::AdminLend << QByteArray(R"({"id":1,"returned":true})") << "returned"
                              << "Yes";
    QTest::newRow("not returned") << ListPage::AdminLend << QByteArray(R"({"id":1,"returned":false})") << "returned"
                                  << "No";
}

// Edit and delete name a record by the key its row carries (a slug or an id), which
// the model gives through its key role; no column holds it, shown or hidden.
void TestAdminLists::rowsCarryTheirRecordsKey()
{
    QFETCH(ListPage, screen);
    FakeServer server;
    server.enqueue(ok(recordsPage(screen, 1, 2)));
    ListScreen list = openList(server, screen);
    CustomDatatable* table = list.table();
    QTRY_COMPARE(table->rowCount(), 2);
    const bool byId = screen == ListPage::AdminUser || screen == ListPage::AdminLend;
    // Row 1 is record 2, so its key is the number 2 or the text "record-2".
    const QVariant key = byId ? QVariant(2) : QVariant(QStringLiteral("record-2"));
    QCOMPARE(table->handle().rowAt(1)->key(), key);
    // Asked of column 0, but the key belongs to the whole row and not to what that column shows.
    QCOMPARE(table->view()->model()->index(1, 0).data(DatatableModel::keyRole), key);
    for (const DatatableColumn& column : table->columns())
        QVERIFY2(column.field != AdminField::slug && !column.hidden, qPrintable(column.title));
    // With the loop above this closes the gap: the model has no column beyond those the table
    // lists, so none could carry the key unseen.
    QCOMPARE(table->view()->model()->columnCount(), table->columns().size());
}

void TestAdminLists::cellsFromTheRecords()
{
    QFETCH(ListPage, screen);
    QFETCH(QByteArray, record);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    FakeServer server;
    server.enqueue(ok(pageJson({record}, 1, 1, 1)));
    ListScreen list = openList(server, screen);
    QTRY_COMPARE(list.table()->rowCount(), 1);
    // The page holds this one record, so it is row 0.
    QCOMPARE(list.table()->handle().rowAt(0)->cell(field).toString(), shown);
}

void TestAdminLists::columnsFillTheWidthAndButtonsFitTheirCells_data()
{
    QTest::addColumn<ListPage>("screen");
    QTest::addColumn<QSize>("window");
    // Three sizes for three kinds make nine runs. The lends are among them because they have a
    // third button to fit in.
    for (const QSize window : {QSize(1280, 800), QSize(1920, 1080),
             QSize(Theme::size::windowMinimumWidth, Theme::size::windowMinimumHeight)}) {
        // The size becomes part of the row's name, as in "books 1280x800", so that each run can be
        // told from the others.
        const QByteArray size = QByteArray::number(window.width()) + "x" + QByteArray::number(window.height());
        QTest::newRow("books " + size) << ListPage::AdminBook << window;
        QTest::newRow("users " + size) << ListPage::AdminUser << window;
        QTest::newRow("lends " + size) << ListPage::AdminLend << window;
    }
}

void TestAdminLists::columnsFillTheWidthAndButtonsFitTheirCells()
{
    QFETCH(ListPage, screen);
    QFETCH(QSize, window);
    FakeServer server;
    server.enqueue(ok(recordsPage(screen, 1, 3)));
    // Opened without openList, which has a fixed size of 1600 by 800.
    ListScreen list{uitest::openApp(server, QString::fromLatin1(kindOf(screen).path), window)};
    QVERIFY(list.app);
    // If the window did not take the size asked for, everything measured below would belong to
    // another width.
    QCOMPARE(list.app->size(), window);
    QTRY_COMPARE(list.table()->rowCount(), 3);
    // Lets waiting layout work run first, so that the sizes read below are the final ones.
    QApplication::processEvents();
    QTableView* view = list.table()->view();
    QHeaderView* header = view->horizontalHeader();

    // Every row button lies wholly inside its cell.
    const int action = header->count() - 1;
    // The lends have "Return" before Edit and Delete. The buttons are looked up by the field
    // "action" and their cell by the last column, so the two must stay the same column.
    const int buttons = list.page()->definition().returnsLends() ? 3 : 2;
    for (int b = 0; b < buttons; ++b) {
        const QRect button = list.table()->buttonRect(0, QStringLiteral("action"), b);
        // Both rectangles are in the coordinates of the viewport and can be compared directly.
        const QRect cell = view->visualRect(view->model()->index(0, action));
        QVERIFY2(cell.contains(button),
            qPrintable(QStringLiteral("button %1 at x %2..%3 outside its cell x %4..%5")
                           .arg(b)
                           .arg(button.left())
                           .arg(button.right())
                           .arg(cell.left())
                           .arg(cell.right())));
    }

    // The shown columns end at the view's right edge: no empty stretch, no cut, and no
    // sideways scrolling even on the smallest window.
    int total = 0;
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c))
            total += header->sectionSize(c);
    QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
    // The scroll bar tells only that the columns are not too wide. Columns that stop short of the
    // edge are found by this sum.
    QCOMPARE(total, view->viewport()->width());
    // Where there is room the buttons keep their labels.
    if (window.width() >= 1280)
        QCOMPARE(list.table()->buttonForm(), ButtonForm::Labelled);
}

void TestAdminLists::everyRowsDeleteIsInViewAtTheSmallestWindow_data()
{
    QTest::addColumn<ListPage>("screen");
    QTest::addColumn<bool>("circulation");  // the library lends copies: users show a card, holds are listed
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("deletePath");
    QTest::addColumn<bool>("byKeyboard");
    // Eight cases, each run once by mouse and once by keys, make 16 runs.
    for (const bool keys : {false, true}) {
        const auto row = [keys](const char* name, ListPage screen, bool circulation, const char* label,
                             const char* question, const char* path) {
            QTest::addRow("%s %s", name, keys ? "keys" : "mouse")
                << screen << circulation << QString::fromLatin1(label) << QString::fromLatin1(question)
                << QString::fromLatin1(path) << keys;
        };
        const char* deleting = "Do you want to delete Record 2?";
        row("books", ListPage::AdminBook, false, "Delete", deleting, "/api/admin/books/record-2");
        row("categories", ListPage::AdminCategory, false, "Delete", deleting, "/api/admin/categories/record-2");
        row("authors", ListPage::AdminAuthor, false, "Delete", deleting, "/api/admin/authors/record-2");
        row("publishers", ListPage::AdminPublisher, false, "Delete", deleting, "/api/admin/publishers/record-2");
        row("users", ListPage::AdminUser, false, "Delete", deleting, "/api/admin/users/2");
        // With circulation on, the users get a card column more, which leaves less width for the
        // buttons.
        row("users with cards", ListPage::AdminUser, true, "Delete", deleting, "/api/admin/users/2");
        row("lends", ListPage::AdminLend, false, "Delete", "Do you want to delete Record 2's lend?",
            "/api/admin/lends/2");
        // The removing button of a hold is labelled "Cancel", yet it sends a DELETE with the id of
        // the hold like the others.
        row("holds", ListPage::AdminHold, true, "Cancel", "Do you want to cancel Record 2's hold?",
            "/api/admin/holds/2");
    }
}

// At the smallest window every row's removing button (the last of its row) lies inside
// the view without scrolling sideways, says what it does to the pointer and to a screen
// reader, and removes the row through the same question, by the mouse or by the keys.
void TestAdminLists::everyRowsDeleteIsInViewAtTheSmallestWindow()
{
    QFETCH(ListPage, screen);
    QFETCH(bool, circulation);
    QFETCH(QString, label);
    QFETCH(QString, question);
    QFETCH(QString, deletePath);
    QFETCH(bool, byKeyboard);
    const Kind kind = kindOf(screen);
    FakeServer server;
    // Set before the app is opened, so that its first question about the library already gets this
    // answer.
    if (circulation)
        server.setCapabilities(ok(R"({"data":{"circulation":1}})"));
    // The page is asked for again when the library's answer brings more columns.
    server.setResponder([screen](const RecordedRequest& request) {
        // A GET gets the same three records each time and any other request an empty success.
        // Unlike a queue this does not run out, however often the page loads.
        return request.method == "GET" ? ok(recordsPage(screen, 1, 3)) : ok(R"({"data":null})");
    });
    const QSize smallest(Theme::size::windowMinimumWidth, Theme::size::windowMinimumHeight);
    ListScreen list{uitest::openApp(server, QString::fromLatin1(kind.path), smallest)};
    QVERIFY(list.app);
    QCOMPARE(list.app->size(), smallest);
    // The card column is there only once the library's answer has come. Without this wait the
    // buttons could be measured in the narrower set of columns. The page and its first row are
    // checked before the columns, since either may be missing while the page loads again.
    if (circulation && screen == ListPage::AdminUser)
        QTRY_VERIFY(list.page() && list.table()->handle().rowAt(0)
            && std::ranges::any_of(
                list.table()->columns(), [](const DatatableColumn& c) { return c.field == AdminField::card; }));
    // page() comes first in the chain, because table() may not be called without a page.
    QTRY_VERIFY(list.page() && list.table()->rowCount() == 3 && waitIdle(list.table()));
    QApplication::processEvents();
    // Taken only now that the page has settled, so that the pointer belongs to the page that
    // stays.
    CustomDatatable* table = list.table();
    QTableView* view = table->view();
    const AdminListDefinition& definition = list.page()->definition();
    // The index of the last button is the number of buttons before it: 1 + 1 = 2 for a lend, 0 + 1
    // = 1 for a kind that can only be edited, and 0 where there is neither Return nor Edit.
    const int removing = (definition.returnsLends() ? 1 : 0) + (definition.editable ? 1 : 0);
    const int action = view->model()->columnCount() - 1;

    QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
    const QRect viewport = view->viewport()->rect();
    // Only the left and right edges count here, since scrolling down to a row is allowed. The
    // check for an empty rectangle comes first, because a missing button could otherwise pass.
    for (int row = 0; row < 3; ++row) {
        const QRect button = table->buttonRect(row, QStringLiteral("action"), removing);
        QVERIFY2(!button.isEmpty() && button.left() >= 0 && button.right() <= viewport.right(),
            qPrintable(QStringLiteral("row %1: %2 at x %3..%4, view %5 wide")
                           .arg(row)
                           .arg(label)
                           .arg(button.left())
                           .arg(button.right())
                           .arg(viewport.width())));
    }
    const QRect button = table->buttonRect(1, QStringLiteral("action"), removing);
    // Row 1 is the one clicked below, so its button must also lie within the view from top to
    // bottom.
    QVERIFY(viewport.contains(button));
    const QModelIndex cell = view->model()->index(1, action);
    // The text for screen readers lists the labels with ", " between them. It is split so that the
    // label has to match a whole entry and not a part of a longer one.
    QVERIFY(cell.data(Qt::AccessibleTextRole).toString().split(QStringLiteral(", ")).contains(label));
    if (table->buttonForm() == ButtonForm::Compact) {
        // An icon alone: its label comes up over it.
        QHelpEvent hover(QEvent::ToolTip, button.center(), view->viewport()->mapToGlobal(button.center()));
        // Sent straight to the viewport, so the test does not depend on a real pointer resting
        // over the button.
        QApplication::sendEvent(view->viewport(), &hover);
        QTRY_COMPARE(QToolTip::text(), label);
        // Taken away again so that the tip does not lie over the table in the steps that follow.
        QToolTip::hideText();
    }

    if (byKeyboard) {
        view->setFocus();
        // The space key acts on the current cell, so the action cell of row 1 is made current
        // first.
        view->setCurrentIndex(cell);
        QTest::keyClick(view, Qt::Key_Space);
        QMenu* menu = nullptr;
        // The lookup and the check for visibility are retried together, so a menu that exists but
        // is not open yet does not count.
        QTRY_VERIFY((menu = view->findChild<QMenu*>(QStringLiteral("datatableButtonMenu"))) && menu->isVisible());
        QAction* chosen = nullptr;
        for (QAction* entry : menu->actions())
            if (entry->text() == label)
                chosen = entry;
        // `chosen` is still null when no entry has the label, so this is checked before it is
        // used.
        QVERIFY(chosen && chosen->isEnabled());
        // The Return key triggers the active entry of a menu, so the right one is made active
        // first.
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
    } else {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.center());
    }
    QuestionDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog(list.app.get())));
    // The mouse and the keys meet here: from this line on both must lead to the same question and
    // the same result.
    QCOMPARE(dialog->descriptionLabel()->text(), question);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // Compared at once, as the row leaves without waiting for the service's reply.
    QCOMPARE(cells(table, QStringLiteral("id")), (QStringList{"1", "3"}));
    // Searched for among all requests, because the number of page loads before it differs with the
    // library's answer.
    QTRY_VERIFY(requestLines(server).contains(QStringLiteral("DELETE ") + deletePath));
}

// The test class is declared in this source file, so its moc output is included right after the
// main function.
QTEST_MAIN(TestAdminLists)
#include "tst_admin_lists.moc"
