// The table's endless-scrolling memory on its own, without a widget: which calls it
// makes, which replies it hands on, and what a failure or a newer call leaves behind.
#include "scripted_fetch.h"
#include "ui/widgets/custom_datatable/datatable_pager.h"

#include <QCoreApplication>
#include <QTest>

namespace {

// One thing that happens to a pager: it is asked for more or to start over, or one of
// its calls (numbered from 0 in the order made) is answered.
struct Step {
    enum Kind { More, StartOver, Succeed, Fail, FailForeign, EndSession } kind;
    int call = 0;
    int rows = 0;
    bool last = false;
};

Step more()
{
    return {Step::More};
}
Step startOver()
{
    return {Step::StartOver};
}
Step succeed(int call, int rows, bool last = false)
{
    return {Step::Succeed, call, rows, last};
}
Step fail(int call)
{
    return {Step::Fail, call};
}
Step failForeign(int call)
{
    return {Step::FailForeign, call};
}
Step endSession(int call)
{
    return {Step::EndSession, call};
}

}  // namespace

using Steps = std::vector<Step>;
using Pages = std::vector<ScriptedFetch::Page>;
Q_DECLARE_METATYPE(Steps)
Q_DECLARE_METATYPE(Pages)

class DatatablePagerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pages_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<int>("expectedCalls");
        QTest::addColumn<QList<int>>("expectedPages");  // sizes of the pages handed on, in order
        QTest::addColumn<bool>("expectedFetching");
        QTest::addColumn<bool>("expectedLastPage");
        QTest::addColumn<QString>("expectedFailure");

        QTest::newRow("first page is the last: no call after it")
            << Steps{more(), succeed(0, 20, true), more(), more()} << 1 << QList<int>{20} << false << true << QString();
        QTest::newRow("more pages, one call each, until the last")
            << Steps{more(), succeed(0, 20), more(), succeed(1, 20), more(), succeed(2, 5, true), more()} << 3
            << QList<int>{20, 20, 5} << false << true << QString();
        QTest::newRow("asked again while a call runs: still one call")
            << Steps{more(), more(), more()} << 1 << QList<int>{} << true << false << QString();
        QTest::newRow("a failure is kept and hands on nothing") << Steps{more(), succeed(0, 20), more(),
            fail(1)} << 2 << QList<int>{20} << false << false << QStringLiteral("Server is down");
        QTest::newRow("a failure without words still ends the call, in the table's words") << Steps{more(),
            failForeign(0)} << 1 << QList<int>{} << false << false << QStringLiteral("The rows could not be loaded.");
        QTest::newRow("failure then try again: the same page, the failure gone")
            << Steps{more(), fail(0), more(), succeed(1, 20)} << 2 << QList<int>{20} << false << false << QString();
        QTest::newRow("a stale reply after a newer fetch is dropped")
            << Steps{more(), startOver(), succeed(1, 3), succeed(0, 20, true)} << 2 << QList<int>{3} << false << false
            << QString();
        QTest::newRow("a stale reply before the newer one is dropped too")
            << Steps{more(), startOver(), succeed(0, 20, true)} << 2 << QList<int>{} << true << false << QString();
        QTest::newRow("a stale failure is not shown")
            << Steps{more(), startOver(), fail(0), succeed(1, 3)} << 2 << QList<int>{3} << false << false << QString();
        QTest::newRow("starting over forgets the last page")
            << Steps{more(), succeed(0, 20, true), startOver()} << 2 << QList<int>{20} << true << false << QString();
        QTest::newRow("an ended session: no failure, no further call")
            << Steps{more(), endSession(0)} << 1 << QList<int>{} << false << false << QString();
    }

    void pages()
    {
        QFETCH(Steps, steps);
        ScriptedFetch fetch;
        QList<int> pages;
        {
            DatatablePager pager(fetch.operation());
            bool fetching = false;
            connect(&pager, &DatatablePager::pageArrived, this,
                [&pages](const QList<DatatableRow>& rows) { pages.append(int(rows.size())); });
            connect(&pager, &DatatablePager::fetchingChanged, this, [&fetching](bool now) { fetching = now; });
            for (const Step& step : steps) {
                switch (step.kind) {
                case Step::More:
                    pager.fetchMore();
                    break;
                case Step::StartOver:
                    pager.startOver({QStringLiteral("title"), Qt::AscendingOrder});
                    break;
                case Step::Succeed:
                    fetch.succeed(step.call, step.rows, step.last);
                    break;
                case Step::Fail:
                    fetch.fail(step.call, QStringLiteral("Server is down"));
                    break;
                case Step::FailForeign:
                    fetch.failForeign(step.call);
                    break;
                case Step::EndSession:
                    fetch.endSession(step.call);
                    break;
                }
                QCoreApplication::processEvents();
            }
            QTEST(fetch.callCount(), "expectedCalls");
            QTEST(pages, "expectedPages");
            QTEST(pager.isFetching(), "expectedFetching");
            QCOMPARE(fetching, pager.isFetching());  // the signal told the same
            QTEST(pager.hasReachedLastPage(), "expectedLastPage");
            QTEST(pager.failure(), "expectedFailure");
        }
        // The pager is gone: a call still running hands nothing back.
        const qsizetype before = pages.size();
        fetch.failWaiting();
        QCoreApplication::processEvents();
        QCOMPARE(pages.size(), before);
    }

    // Rows that still fit the view cannot be scrolled to their end: the pager asks for
    // the next page by itself while the view says there is room, but not after a page
    // without rows (the service has nothing more to show now).
    void roomLeftAsksForMore_data()
    {
        QTest::addColumn<Pages>("pages");
        QTest::addColumn<bool>("room");
        QTest::addColumn<int>("expectedCalls");
        QTest::newRow("room: short pages until the last") << Pages{{3}, {3}, {3, true}} << true << 3;
        QTest::newRow("room: an empty page stops") << Pages{{0}, {3}} << true << 1;
        QTest::newRow("no room: one page") << Pages{{3}, {3}} << false << 1;
    }

    void roomLeftAsksForMore()
    {
        QFETCH(Pages, pages);
        QFETCH(bool, room);
        ScriptedFetch fetch;
        fetch.answerWith(pages);
        DatatablePager pager(fetch.operation());
        pager.setRoomLeft([room] { return room; });
        pager.fetchMore();
        QTest::qWait(20);
        QTEST(fetch.callCount(), "expectedCalls");
        fetch.failWaiting();
        QCoreApplication::processEvents();
    }
};

QTEST_GUILESS_MAIN(DatatablePagerTest)
#include "tst_datatable_pager.moc"
