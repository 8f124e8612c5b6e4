// The reader's lend list against the scriptable fake service: pages, the counter,
// the cells, and failures.
#include "app/my_app.h"
#include "app_under_test.h"
#include "fake_server.h"
#include "routes/router.h"
#include "screen_test.h"
#include "session_fixture.h"
#include "ui/pages/user/lend/lend_page.h"
#include "ui/widgets/custom_datatable/datatable_model.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QUrlQuery>

namespace {

// One lend as the service sends it; `withBook` false leaves the book out.
QByteArray lendJson(int id, bool withBook = true, const char* returned = "false")
{
    // The book brings its own leading comma, so leaving it out still gives valid JSON. Lend 7 gets
    // book id 107, title "Book 7" and slug "book-7".
    QByteArray book = withBook ? QByteArray(R"(,"book":{"id":)") + QByteArray::number(100 + id) + R"(,"title":"Book )"
            + QByteArray::number(id) + R"(","slug":"book-)" + QByteArray::number(id) + R"("})"
                               : QByteArray();
    // The two dates are written in different forms on purpose: cellsHoldWhatTheServiceSent expects
    // both to be shown as a plain day. The returned text goes in without quotes, as a JSON
    // boolean.
    return QByteArray(R"({"id":)") + QByteArray::number(id)
        + R"(,"start_date":"2021-03-01 00:00:00.000","finish_date":"2021-03-05T10:20:30.000000Z","returned":)"
        + returned + book + "}";
}

// Page `page` of `total` lends, 20 a page.
QByteArray lendPage(int page, int total)
{
    // Rounds up: 45 lends give 64 / 20 = 3 pages, and no lends give 0.
    const int pages = (total + 19) / 20;
    QByteArrayList lends;
    // Ids run on across pages, and the last page stops at the total: page 3 of 45 holds 41 to 45.
    for (int id = (page - 1) * 20 + 1; id <= std::min(total, page * 20); ++id)
        lends.append(lendJson(id));
    return QByteArray(R"({"data":{"current_page":)") + QByteArray::number(page) + R"(,"total_page":)"
        + QByteArray::number(pages) + R"(,"total_records":)" + QByteArray::number(total) + R"(,"data":[)"
        + lends.join(',') + "]}}";
}

// A missing key gives an empty string, so a parameter that was not sent fails the comparison.
QString queryValue(const RecordedRequest& request, const QString& key)
{
    return QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(key);
}

// Brings the table to its last row the way a reader would, which is what makes the page ask for
// more.
void scrollToEnd(CustomDatatable& table)
{
    // Lets the view lay out rows that have just arrived; until then the bar's maximum may still be
    // the old one.
    QApplication::processEvents();
    QScrollBar* bar = table.view()->verticalScrollBar();
    // Setting a scroll bar to the value it already has signals nothing. Going to the top first
    // makes the move to the end a real change.
    if (bar->value() == bar->maximum() && bar->maximum() > 0) {
        bar->setValue(0);
        QApplication::processEvents();
    }
    bar->setValue(bar->maximum());
}

}  // namespace

// Replies have to be queued before openLendList, because opening the route already asks for the
// first page.
class LendPageTest : public uitest::ScreenTest {
    Q_OBJECT

    LendPage* openLendList()
    {
        app = uitest::openApp(*server, QStringLiteral("/lend"), QSize(1100, 700));  // 20 rows overflow the table
        // Null when the program did not open, so each test checks the page before using it.
        return app ? uitest::current<LendPage>(*app) : nullptr;
    }

private Q_SLOTS:
    void routeShowsTheHeadingAndColumns()
    {
        // A default reply answers however many requests the page makes; this test is about the
        // columns, not the loading.
        server->setDefaultReply(ScriptedReply::json(200, lendPage(1, 0)));
        LendPage* page = openLendList();
        QVERIFY(page);
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("lendHeading"))->text(), QStringLiteral("Lend List"));
        QStringList titles;
        QStringList keys;
        for (const DatatableColumn& column : page->table()->columns()) {
            titles << column.title;
            keys << column.field;
            QVERIFY(!column.sortable);
            QVERIFY(!column.hidden);
        }
        QCOMPARE(titles, (QStringList{"ID", "Book", "Start Date", "Finish Date", "Returned", "Due"}));
        QCOMPARE(keys, (QStringList{"id", "book", "start", "finish", "returned", "due"}));
    }

    void scrollsThroughAllPagesThenStops()
    {
        // 45 lends at 20 a page need three replies, of 20, 20 and 5 rows.
        for (int page = 1; page <= 3; ++page)
            server->enqueue(ScriptedReply::json(200, lendPage(page, 45)));
        LendPage* page = openLendList();
        QVERIFY(page);
        CustomDatatable* table = page->table();
        QTRY_COMPARE(table->rowCount(), 20);
        // The counter names the page to ask for next: 2 after the first page has come, 4 after the
        // third and last.
        QCOMPARE(page->pageCounter(), 2);
        scrollToEnd(*table);
        QTRY_COMPARE(table->rowCount(), 40);
        scrollToEnd(*table);
        QTRY_COMPARE(table->rowCount(), 45);
        QCOMPARE(page->pageCounter(), 4);
        scrollToEnd(*table);
        scrollToEnd(*table);
        // Gives a wrong fourth request time to reach the server before the requests are counted.
        QTest::qWait(100);
        QCOMPARE(server->requestCount(), 3);
        const auto requests = server->requests();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(requests[i].path, QByteArray("/api/lends"));
            QCOMPARE(queryValue(requests[i], "page"), QString::number(i + 1));
            QCOMPARE(queryValue(requests[i], "limit"), QStringLiteral("20"));
        }
    }

    void cellsHoldWhatTheServiceSent()
    {
        // Put together by hand because lendPage makes only lends that are not returned, and the
        // second one here has to be.
        server->enqueue(ScriptedReply::json(200,
            R"({"data":{"current_page":1,"total_page":1,"total_records":2,"data":[)" + lendJson(7) + ","
                + lendJson(8, true, "true") + "]}}"));
        LendPage* page = openLendList();
        QVERIFY(page);
        CustomDatatable* table = page->table();
        QTRY_COMPARE(table->rowCount(), 2);
        // The row keeps the texts as the service sent them; the view's model below gives what the
        // reader sees, with the dates cut to the day.
        const DatatableRow row = *table->handle().rowAt(0);
        QCOMPARE(row.cell("id").toInt(), 7);
        QCOMPARE(row.cell("book").toString(), QStringLiteral("Book 7"));
        QCOMPARE(row.cell("start").toString(), QStringLiteral("2021-03-01 00:00:00.000"));
        QCOMPARE(row.cell("finish").toString(), QStringLiteral("2021-03-05T10:20:30.000000Z"));
        const QAbstractItemModel* shown = table->view()->model();
        QCOMPARE(shown->index(0, 2).data().toString(), QStringLiteral("2021-03-01"));
        QCOMPARE(shown->index(0, 3).data().toString(), QStringLiteral("2021-03-05"));
        // Returned as the administration says it.
        QCOMPARE(shown->index(0, 4).data().toString(), QStringLiteral("No"));
        QCOMPARE(shown->index(1, 4).data().toString(), QStringLiteral("Yes"));
    }

    // An empty shown text means that any failure text will do. The second row is a 200 reply whose
    // lend has no book: the whole page counts as failed, and no row is added.
    void failureKeepsTheCounterAndTriesTheSamePage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("service error") << 500 << QByteArray(R"({"message":"Database unavailable"})") << QString();
        QTest::newRow("a lend without its book")
            << 200
            << QByteArray(R"({"data":{"current_page":1,"total_page":2,"total_records":21,"data":[)")
                + lendJson(1, false) + "]}}"
            << QStringLiteral("The service sent a lend without its book.");
    }

    void failureKeepsTheCounterAndTriesTheSamePage()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        server->enqueue(ScriptedReply::json(status, body));
        server->enqueue(ScriptedReply::json(200, lendPage(1, 5)));
        LendPage* page = openLendList();
        QVERIFY(page);
        CustomDatatable* table = page->table();
        QTRY_VERIFY(!table->failureText().isEmpty());
        if (!shown.isEmpty())
            QCOMPARE(table->failureText(), shown);
        QCOMPARE(table->rowCount(), 0);
        // The counter moves on only when a page has been taken in, so trying again asks for page 1
        // once more.
        QCOMPARE(page->pageCounter(), 1);
        QTest::mouseClick(table->tryAgainButton(), Qt::LeftButton);
        QTRY_COMPARE(table->rowCount(), 5);
        QCOMPARE(page->pageCounter(), 2);
        QCOMPARE(server->requestCount(), 2);
        QCOMPARE(queryValue(server->requests()[1], "page"), QStringLiteral("1"));
        QVERIFY(table->failureText().isEmpty());
    }

    void leavingWhileAPageLoadsIsSafe()
    {
        ScriptedReply slow = ScriptedReply::json(200, lendPage(1, 45));
        // Holds the reply back long enough for goBack to run while the request is still open.
        slow.delayMs = 200;
        server->enqueue(slow);
        LendPage* page = openLendList();
        QVERIFY(page);
        app->router().goBack();
        QTest::qWait(400);  // the reply comes to a screen that is gone
        // The request did go out before the screen was left, so there was a late reply to survive.
        QCOMPARE(server->requestCount(), 1);
    }
};

QTEST_MAIN(LendPageTest)
#include "tst_lend_page.moc"
