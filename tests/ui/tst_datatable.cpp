// The data table's contract: endless scrolling, the grid handle, hidden cells, row
// buttons, failures with "Try again", and the filter row.
#include "scripted_fetch.h"
#include "ui/theme/theme.h"
#include "ui/widgets/custom_datatable/custom_datatable.h"
#include "ui/widgets/custom_datatable/datatable_header.h"
#include "ui/widgets/custom_datatable/datatable_model.h"

#include <QAccessible>
#include <QAccessibleTableCellInterface>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

namespace {

const QString idKey = QStringLiteral("id");
const QString titleKey = QStringLiteral("title");
const QString slugKey = QStringLiteral("slug");
const QString actionKey = QStringLiteral("action");

// The hidden slug is no column of the view, so the view's column 0 is the ID and 1 the title. A
// column appended to this list becomes view column 2, not 3, which is the number the tests with an
// action column use.
QList<DatatableColumn> bookColumns()
{
    return {{.title = QStringLiteral("ID"), .field = idKey, .type = ColumnType::Number, .width = 70},
        {.title = QStringLiteral("Title"), .field = titleKey, .width = 300},
        {.title = QStringLiteral("Slug"), .field = slugKey, .hidden = true}};
}

// Reads the rows as shown: with a filter set, rowCount() counts the matching rows only, and
// heldRowCount() the rest too. The bound keeps rowAt() from being absent, so it can be
// dereferenced.
QList<int> idsOf(const CustomDatatable& table)
{
    QList<int> ids;
    for (int i = 0; i < table.rowCount(); ++i)
        ids.append(table.handle().rowAt(i)->cell(idKey).toInt());
    return ids;
}

// Both ends are included, and an end before the start gives an empty list: range(1, 0) is what a
// table without rows is compared with.
QList<int> range(int from, int to)
{
    QList<int> ids;
    for (int i = from; i <= to; ++i)
        ids.append(i);
    return ids;
}

// What a user does: drag the scroll bar to the very end (from the top when it is there already).
void scrollToEnd(CustomDatatable& table)
{
    QApplication::processEvents();  // the view lays its rows out on a zero timer
    QScrollBar* bar = table.view()->verticalScrollBar();
    // Setting a scroll bar to the value it already has emits nothing, so the table would not
    // notice. Going to the top first makes the next line a real move.
    if (bar->value() == bar->maximum() && bar->maximum() > 0) {
        bar->setValue(0);
        QApplication::processEvents();
    }
    bar->setValue(bar->maximum());
    QApplication::processEvents();
}

// One notch down, sent straight to the viewport. Unlike scrollToEnd() it does not move the bar
// away first, so at the end it tests the wheel event by itself.
void wheelDown(CustomDatatable& table)
{
    QWidget* viewport = table.view()->viewport();
    const QPoint at = viewport->rect().center();
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    QApplication::processEvents();
}

}  // namespace

using Pages = std::vector<ScriptedFetch::Page>;
// Lets the type travel through QTest's data tables as a QVariant. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace above.
Q_DECLARE_METATYPE(Pages)
Q_DECLARE_METATYPE(ButtonType)

class DatatableTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedFetch> fetch;
    // Built by makeTable() and freed in cleanup() before `fetch`, whose operation it calls.
    std::unique_ptr<CustomDatatable> table;
    // Filled by the table's onReady, so it is valid only after makeTable(). The tests use it the
    // way a screen would, to change rows without touching the widget.
    DatatableHandle handle;
    int readyCalls = 0;

    // A table 800 × 500: 20 rows of 45 pixels overflow it.
    void makeTable(QList<DatatableColumn> columns = bookColumns(), QSize size = QSize(800, 500))
    {
        // Only builds the table. onReady comes without showing it, while the first call waits for
        // showTable(); the row "not shown yet means not asked" relies on both.
        table = std::make_unique<CustomDatatable>(CustomDatatable::Options{.onReady =
                                                                               [this](DatatableHandle h) {
                                                                                   handle = h;
                                                                                   ++readyCalls;
                                                                               },
            .fetch = fetch->operation(),
            .columns = std::move(columns)});
        table->resize(size);
    }

    // The first call starts once the table is shown. When the pages were scripted with
    // answerWith(), the events processed here also bring in their rows, so tests can read them
    // straight away.
    void showTable()
    {
        table->show();
        QVERIFY(QTest::qWaitForWindowExposed(table.get()));
        QApplication::processEvents();
    }

private Q_SLOTS:
    // Runs before each data row, not just each test, so call numbers start at 0 and no handle of
    // an earlier table is left.
    void init()
    {
        fetch = std::make_unique<ScriptedFetch>();
        readyCalls = 0;
        handle = {};
    }

    // The order matters: the table goes first, then the calls still waiting are ended, then the
    // event loop lets them finish, and only then is the fake freed that they refer to.
    void cleanup()
    {
        table.reset();
        // A call still waiting would stay suspended for good: end it while its fake lives.
        fetch->failWaiting();
        QCoreApplication::processEvents();
        fetch.reset();
    }

    // A page is its number of rows and whether it is the last. A scroll count of -1 means the
    // table is not even shown.
    void endlessScrolling_data()
    {
        QTest::addColumn<Pages>("pages");
        QTest::addColumn<int>("scrolls");
        QTest::addColumn<int>("expectedCalls");
        QTest::addColumn<int>("expectedRows");

        QTest::newRow("first reply is the last page: one call however far the user scrolls")
            << Pages{{20, true}} << 5 << 1 << 20;
        QTest::newRow("45 rows in three pages: a call per scroll until the last")
            << Pages{{20, false}, {20, false}, {5, true}} << 2 << 3 << 45;
        // The fourth page is there as bait: one call too many would be answered and show up as 4
        // calls and 65 rows.
        QTest::newRow("no call after the last page, extra scrolls ignored")
            << Pages{{20, false}, {20, false}, {5, true}, {20, false}} << 6 << 3 << 45;
        QTest::newRow("not shown yet means not asked") << Pages{{20, false}} << -1 << 0 << 0;
        QTest::newRow("shown: exactly one call before any scroll") << Pages{{20, false}, {20, false}} << 0 << 1 << 20;
    }

    void endlessScrolling()
    {
        QFETCH(Pages, pages);
        QFETCH(int, scrolls);
        fetch->answerWith(pages);
        makeTable();
        if (scrolls >= 0)
            showTable();
        for (int i = 0; i < scrolls; ++i)
            scrollToEnd(*table);
        // Three pages of 20, 20 and 5 rows take one call on showing and one for each of two
        // scrolls: 3 calls, 45 rows.
        QTEST(fetch->callCount(), "expectedCalls");
        QTEST(table->rowCount(), "expectedRows");
        // The fake numbers its rows on from call to call, so an unbroken 1 to n shows that no page
        // was lost, doubled or put in the wrong place.
        QCOMPARE(idsOf(*table), range(1, table->rowCount()));  // appended in order
        QCOMPARE(readyCalls, 1);
        QVERIFY(handle.isValid());
    }

    // Three ways in which a user could ask for the next page while it is already on its way.
    void oneCallAtATime_data()
    {
        QTest::addColumn<QString>("nudge");
        QTest::newRow("scroll bar dragged to the end again") << QStringLiteral("scroll");
        QTest::newRow("wheel turned at the end") << QStringLiteral("wheel");
        QTest::newRow("try again pressed") << QStringLiteral("tryAgain");
    }

    void oneCallAtATime()
    {
        QFETCH(QString, nudge);
        makeTable();
        showTable();
        QCOMPARE(fetch->callCount(), 1);
        // The first number is the call being answered, counted from 0. Without answerWith() a call
        // stays open until it is settled like this, which lets the test act in the middle of one.
        fetch->succeed(0, 20, false);
        QTRY_COMPARE(table->rowCount(), 20);
        scrollToEnd(*table);
        QCOMPARE(fetch->callCount(), 2);  // running, not settled
        QVERIFY(table->pager()->isFetching());
        for (int i = 0; i < 3; ++i) {
            if (nudge == QLatin1String("scroll"))
                scrollToEnd(*table);
            if (nudge == QLatin1String("wheel"))
                wheelDown(*table);
            // No failure stands here, so there is nothing to repeat. Pressing it must not start a
            // second call beside the running one.
            if (nudge == QLatin1String("tryAgain"))
                table->tryAgain();
        }
        QCOMPARE(fetch->callCount(), 2);
        fetch->succeed(1, 20, false);
        QTRY_COMPARE(table->rowCount(), 40);
        QVERIFY(!table->pager()->isFetching());
        // The guard holds only while a call runs: once the second is settled, the same scroll asks
        // for the third page.
        scrollToEnd(*table);
        QCOMPARE(fetch->callCount(), 3);
    }

    void loadingShowsWhileACallRuns()
    {
        makeTable();
        showTable();
        QVERIFY(table->isLoadingShown());
        QVERIFY(table->loadingCover()->isVisible());
        QCOMPARE(table->loadingCover()->findChild<QLabel*>(QStringLiteral("datatableLoadingText"))->text(),
            QStringLiteral("Loading"));
        // The cover has two reasons to show, a running call and the screen's own request. Taking
        // back the second must not hide it while the first still stands.
        handle.showLoading();
        handle.hideLoading();  // the screen's own indication off; the call still runs
        QVERIFY(table->loadingCover()->isVisible());
        fetch->succeed(0, 20, true);
        QTRY_VERIFY(!table->loadingCover()->isVisible());
        // With the call settled, the screen's request alone shows the cover and taking it back
        // hides it.
        handle.showLoading();
        QVERIFY(table->loadingCover()->isVisible());
        handle.hideLoading();
        QVERIFY(!table->loadingCover()->isVisible());
    }

    // Each row starts from ids 1 to 5 and brings in 6 and 7 where it inserts.
    void handleOperations_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QList<int>>("expectedIds");

        QTest::newRow("remove all") << QStringLiteral("removeAll") << QList<int>{};
        QTest::newRow("insert at the top") << QStringLiteral("insertTop") << QList<int>{6, 7, 1, 2, 3, 4, 5};
        QTest::newRow("insert in the middle") << QStringLiteral("insertMiddle") << QList<int>{1, 2, 6, 7, 3, 4, 5};
        QTest::newRow("insert past the end appends")
            << QStringLiteral("insertPastEnd") << QList<int>{1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("remove rows read back") << QStringLiteral("removeRead") << QList<int>{1, 3, 5};
        QTest::newRow("remove a row no longer held removes nothing")
            << QStringLiteral("removeStale") << QList<int>{6, 7};
        QTest::newRow("remove all then insert") << QStringLiteral("replace") << QList<int>{6, 7};
    }

    void handleOperations()
    {
        QFETCH(QString, operation);
        // The only page is also the last, so no later call can mix its rows into the result.
        fetch->answerWith({{5, true}});
        makeTable();
        showTable();
        QCOMPARE(idsOf(*table), range(1, 5));
        const QList<DatatableRow> extra = fetch->rows(2);  // ids 6 and 7

        if (operation == QLatin1String("removeAll"))
            handle.removeAllRows();
        if (operation == QLatin1String("insertTop"))
            handle.insertRows(0, extra);
        if (operation == QLatin1String("insertMiddle"))
            handle.insertRows(2, extra);
        // Position 99 lies far beyond the five rows. The insert is moved to the end instead of
        // being refused.
        if (operation == QLatin1String("insertPastEnd"))
            handle.insertRows(99, extra);
        // Positions 1 and 3 hold ids 2 and 4, which leaves 1, 3 and 5. Both are read before either
        // is removed, so the first removal cannot shift the second.
        if (operation == QLatin1String("removeRead"))
            handle.removeRows({*handle.rowAt(1), *handle.rowAt(3)});
        // The row is copied out while the table still holds it. Afterwards position 0 belongs to
        // id 6, so a removal by remembered position would take the wrong row; the right one takes
        // none.
        if (operation == QLatin1String("removeStale")) {
            const DatatableRow first = *handle.rowAt(0);
            handle.removeAllRows();
            handle.insertRows(0, extra);
            handle.removeRows({first});
        }
        if (operation == QLatin1String("replace")) {
            handle.removeAllRows();
            handle.insertRows(0, extra);
        }
        QTEST(idsOf(*table), "expectedIds");
        QCOMPARE(handle.rowCount(), table->rowCount());
    }

    // Three rows have positions 0 to 2. The first position past them and a negative one both give
    // an empty optional.
    void rowAtOutsideTheRowsIsAbsent()
    {
        fetch->answerWith({{3, true}});
        makeTable();
        showTable();
        QVERIFY(handle.rowAt(2).has_value());
        QVERIFY(!handle.rowAt(3).has_value());
        QVERIFY(!handle.rowAt(-1).has_value());
    }

    // Whether the last page was reached belongs to the pager and not to the rows: a screen that
    // empties and refills the table by hand does not start the paging over. Sorting does, see
    // sortingStartsOver().
    void handleLeavesTheLastPageMemoryAlone_data()
    {
        QTest::addColumn<bool>("lastPageReached");
        QTest::addColumn<int>("expectedCalls");
        QTest::newRow("after the last page: rows reloaded by hand, no more calls") << true << 1;
        QTest::newRow("before the last page: scrolling still asks") << false << 2;
    }

    void handleLeavesTheLastPageMemoryAlone()
    {
        QFETCH(bool, lastPageReached);
        fetch->answerWith({{20, lastPageReached}, {20, false}});
        makeTable();
        showTable();
        handle.removeAllRows();
        // Gives the emptied table the chance to ask again by itself, which it must not do once the
        // last page is known.
        QApplication::processEvents();
        handle.insertRows(0, fetch->rows(20));
        // Twenty rows are back and overflow the view, so this is a real scroll to the end. It may
        // lead to a call only when the last page has not been reached.
        scrollToEnd(*table);
        QTEST(fetch->callCount(), "expectedCalls");
        QCOMPARE(table->pager()->hasReachedLastPage(), lastPageReached);
    }

    void rowsRemovedAtTheEndAreNotAScroll()
    {
        // The empty second page leaves the view at its end with more pages still promised, the one
        // state in which a moved scroll bar could be taken for a request.
        fetch->answerWith({{20, false}, {0, false}});
        makeTable();
        showTable();
        scrollToEnd(*table);  // the second call brings nothing: at the end, more pages to come
        QCOMPARE(fetch->callCount(), 2);
        QList<DatatableRow> lastRows;
        // Takes away ids 16 to 20. The 15 rows left are 675 pixels high and still overflow the
        // table of 500, so the rule that fills a view with room to spare stays out of this test.
        for (int i = 15; i < 20; ++i)
            lastRows.append(*handle.rowAt(i));
        handle.removeRows(lastRows);  // the bar is pulled back, the user did not scroll
        // Time for a call started by mistake to show up in the count.
        QTest::qWait(20);
        QCOMPARE(table->rowCount(), 15);
        QCOMPARE(fetch->callCount(), 2);
    }

    void hiddenCellsAreKeptAndReadable()
    {
        fetch->answerWith({{2, true}});
        makeTable();
        showTable();
        // No column of the view: neither drawn nor given a filter box.
        QCOMPARE(table->view()->model()->columnCount(), 2);
        for (int column = 0; column < 2; ++column)
            QVERIFY(table->view()->model()->headerData(column, Qt::Horizontal).toString() != QStringLiteral("Slug"));
        // Position 1 is the second row, hence book-2. The cell is kept in the row itself, so the
        // handle reads it by field name without needing a column.
        QCOMPARE(handle.rowAt(1)->cell(slugKey).toString(), QStringLiteral("book-2"));
    }

    // A screen reader meets only the shown columns: the table counts them alone, finds
    // cells by shown column, and reads each with its own column's title; the hidden
    // cells are still read back through the grid handle.
    void screenReadersMeetShownColumnsOnly()
    {
        // The hidden column stands in the middle on purpose: the title is third in the list but
        // second on screen, so mixing up the two numberings would read the slug or a wrong
        // heading.
        fetch->answerWith({{2, true}});
        makeTable({{.title = QStringLiteral("ID"), .field = idKey, .type = ColumnType::Number},
            {.title = QStringLiteral("Slug"), .field = slugKey, .hidden = true},
            {.title = QStringLiteral("Title"), .field = titleKey}});
        showTable();
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(table->view());
        QAccessibleTableInterface* grid = view->tableInterface();
        QVERIFY(grid);
        QCOMPARE(grid->columnCount(), 2);
        QCOMPARE(grid->rowCount(), 2);
        QStringList spoken;
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column) {
                QAccessibleTableCellInterface* cell = grid->cellAt(row, column)->tableCellInterface();
                QCOMPARE(cell->columnIndex(), column);
                QCOMPARE(cell->rowIndex(), row);
                // Joins the cell's own header with its text, roughly what a screen reader says, so
                // a heading shifted against its cells shows up at once.
                spoken.append(cell->columnHeaderCells().value(0)->text(QAccessible::Name) + QStringLiteral(": ")
                    + grid->cellAt(row, column)->text(QAccessible::Name));
            }
        QCOMPARE(spoken, (QStringList{"ID: 1", "Title: Book 1", "ID: 2", "Title: Book 2"}));
        // Shown columns are 0 and 1. Asking for column 2 must give null, although three columns
        // were defined.
        QVERIFY(!grid->cellAt(0, 2));
        QCOMPARE(grid->columnDescription(1), QStringLiteral("Title"));

        // Walking the children meets no hidden cell and no hidden title either.
        QStringList seen;
        // Both directions have to agree: the child found at position i must report i as its index,
        // or a screen reader loses its place.
        for (int i = 0; i < view->childCount(); ++i) {
            QAccessibleInterface* child = view->child(i);
            QCOMPARE(view->indexOfChild(child), i);
            // (the view's own corner cell has no text)
            if (!child->state().invisible && !child->text(QAccessible::Name).isEmpty())
                seen.append(child->text(QAccessible::Name));
        }
        QCOMPARE(seen, (QStringList{"ID", "Title", "1", "Book 1", "2", "Book 2"}));
        QCOMPARE(handle.rowAt(0)->cell(slugKey).toString(), QStringLiteral("book-1"));
    }

    // Button 0 is Edit and has an action, button 1 is Delete and has none.
    void rowButtons_data()
    {
        QTest::addColumn<int>("buttonIndex");
        QTest::addColumn<QStringList>("expectedPresses");
        QTest::newRow("a button with a press action runs it with its row")
            << 0 << QStringList{QStringLiteral("edit book-2")};
        QTest::newRow("a button without one is disabled and does nothing") << 1 << QStringList{};
    }

    void rowButtons()
    {
        QFETCH(int, buttonIndex);
        QStringList presses;
        QList<DatatableColumn> columns = bookColumns();
        columns.append({.title = QStringLiteral("Action"),
            .field = actionKey,
            .type = ColumnType::Select,
            .options = {QStringLiteral("Edit"), QStringLiteral("Delete")},
            .width = 80,  // less than the buttons need
            .renderer = [&presses, this](const DatatableCellContext& cell) {
                // The position is copied out of the cell context because the action runs later, on
                // the click, when the context passed to the renderer may be gone.
                const int at = cell.rowPosition;
                return QList<DatatableButton>{
                    {[&presses, at, this] {
                         presses.append(QStringLiteral("edit ") + handle.rowAt(at)->cell(slugKey).toString());
                     },
                        QStringLiteral("Edit"), ButtonType::EDIT},
                    {{}, QStringLiteral("Delete"), ButtonType::DELETE}};
            }});
        fetch->answerWith({{3, true}});
        makeTable(columns, QSize(900, 500));
        showTable();
        // Row 1 is the second row, so a working Edit reports book-2. The rectangle is in the
        // viewport's coordinates, which is where the click is sent.
        const QRect button = table->buttonRect(1, actionKey, buttonIndex);
        QVERIFY(!button.isEmpty());
        // The column is as wide as its buttons need, whatever width it was given.
        const QRect cell = table->view()->visualRect(table->view()->model()->index(1, 2));
        QVERIFY(cell.contains(table->buttonRect(1, actionKey, 1)));
        QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, button.center());
        // Lets a press that arrives late still be counted, which matters for the disabled button,
        // where the list has to stay empty.
        QTest::qWait(20);
        QTEST(presses, "expectedPresses");
    }

    // Narrowed until the labels no longer fit, the buttons go compact (a square each; a
    // button without an icon keeps its label) and the view still needs no sideways
    // scrolling; widened again, they take their labels back.
    void buttonsGoCompactOnlyWhileTheirLabelsDoNotFit()
    {
        QList<DatatableColumn> columns = bookColumns();
        columns.append(
            {.title = QStringLiteral("Action"), .field = actionKey, .renderer = [](const DatatableCellContext&) {
                 // The first two buttons carry an icon and can shrink to it. The third has none
                 // and would be left blank, so it has to keep its label.
                 return QList<DatatableButton>{{[] {}, QStringLiteral("Return"), ButtonType::DETAIL, 0xe860},
                     {[] {}, QStringLiteral("Edit"), ButtonType::EDIT, 0xe3c9},
                     {[] {}, QStringLiteral("Go"), ButtonType::EDIT}};
             }});
        fetch->answerWith({{3, true}});
        makeTable(columns, QSize(900, 500));
        showTable();
        QTRY_COMPARE(table->rowCount(), 3);
        QCOMPARE(table->buttonForm(), ButtonForm::Labelled);
        // Widths measured while there is room. The compact form is compared with them, and so is
        // the return to the labels.
        const int labelledEdit = table->buttonRect(0, actionKey, 1).width();
        const int go = table->buttonRect(0, actionKey, 2).width();

        table->resize(330, 500);
        QApplication::processEvents();
        QCOMPARE(table->buttonForm(), ButtonForm::Compact);
        QCOMPARE(table->buttonRect(0, actionKey, 0).width(), DatatableButton::height);
        QCOMPARE(table->buttonRect(0, actionKey, 1).width(), DatatableButton::height);
        // Shows that the edit button really became narrower; without this the equality above could
        // hold for a label that happened to be just as wide.
        QVERIFY(DatatableButton::height < labelledEdit);
        QCOMPARE(table->buttonRect(0, actionKey, 2).width(), go);
        QCOMPARE(table->view()->horizontalScrollBar()->maximum(), 0);
        const QRect last = table->buttonRect(0, actionKey, 2);
        QVERIFY(table->view()->viewport()->rect().contains(last));

        // Back at the first size the button has its exact first width again, so the form follows
        // the space available and does not stick.
        table->resize(900, 500);
        QApplication::processEvents();
        QCOMPARE(table->buttonForm(), ButtonForm::Labelled);
        QCOMPARE(table->buttonRect(0, actionKey, 1).width(), labelledEdit);
    }

    void buttonKinds_data()
    {
        QTest::addColumn<ButtonType>("type");
        QTest::addColumn<QRgb>("fill");
        QTest::newRow("detail is green") << ButtonType::DETAIL << Theme::color::buttonDetail;
        QTest::newRow("edit is blue") << ButtonType::EDIT << Theme::color::buttonEdit;
        QTest::newRow("delete is red") << ButtonType::DELETE << Theme::color::buttonDelete;
    }

    // Works on the button value alone, without a table: the type decides its colour, and the
    // presence of an action decides whether it is enabled.
    void buttonKinds()
    {
        QFETCH(ButtonType, type);
        int pressed = 0;
        const DatatableButton enabled([&pressed] { ++pressed; }, QStringLiteral("Go"), type);
        QTEST(enabled.fillColor().rgba(), "fill");
        QVERIFY(enabled.isEnabled());
        enabled.press();
        QCOMPARE(pressed, 1);
        // An empty function is what makes a button disabled; there is no separate flag to set.
        const DatatableButton disabled({}, QStringLiteral("Go"), type);
        QVERIFY(!disabled.isEnabled());
        disabled.press();  // nothing to run, nothing breaks
        QCOMPARE(pressed, 1);
    }

    void failedFetchShowsItsTextAndTriesTheSameCallAgain_data()
    {
        QTest::addColumn<int>("rowsBefore");
        QTest::newRow("first page fails") << 0;
        QTest::newRow("a later page fails") << 20;
    }

    // `failing` is the number of the call that fails. With no rows before, call 0 fails and call 1
    // is the retry; with 20 rows, call 0 brings them, call 1 fails and call 2 is the retry.
    void failedFetchShowsItsTextAndTriesTheSameCallAgain()
    {
        QFETCH(int, rowsBefore);
        makeTable();
        showTable();
        int failing = 0;
        if (rowsBefore > 0) {
            fetch->succeed(0, rowsBefore, false);
            QTRY_COMPARE(table->rowCount(), rowsBefore);
            scrollToEnd(*table);
            failing = 1;
        }
        QCOMPARE(fetch->callCount(), failing + 1);
        fetch->fail(failing, QStringLiteral("Server is down"));
        // A failure ends the call like a success does: the cover goes and the pager is free again,
        // but the rows held so far stay.
        QTRY_COMPARE(table->failureText(), QStringLiteral("Server is down"));
        QCOMPARE(table->rowCount(), rowsBefore);  // nothing appended
        QVERIFY(!table->pager()->isFetching());
        QVERIFY(!table->loadingCover()->isVisible());
        QVERIFY(table->tryAgainButton()->isVisible());
        QCOMPARE(table->tryAgainButton()->text(), QStringLiteral("Try again"));

        // The new call starts within the click, and the old failure text goes at the same moment,
        // not when the answer arrives.
        QTest::mouseClick(table->tryAgainButton(), Qt::LeftButton);
        QCOMPARE(fetch->callCount(), failing + 2);
        QCOMPARE(fetch->call(failing + 1).request.sortField, fetch->call(failing).request.sortField);
        QVERIFY(table->failureText().isEmpty());
        // The retry's page is added below the rows already held: 0 + 20 or 20 + 20.
        fetch->succeed(failing + 1, 20, true);
        QTRY_COMPARE(table->rowCount(), rowsBefore + 20);
        QVERIFY(!table->tryAgainButton()->isVisible());
    }

    void filterNarrowsHeldRowsWithoutFetching_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expectedIds");
        // Any part of the text counts: "book 1" is found in Book 1 and in Book 10 to 19, eleven
        // rows of the twenty.
        QTest::newRow("title contains, ignoring case")
            << 1 << QStringLiteral("book 1") << QList<int>{1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
        // Numbers are matched as text as well, so 7 finds 7 and 17.
        QTest::newRow("number column") << 0 << QStringLiteral("7") << QList<int>{7, 17};
        QTest::newRow("nothing matches") << 1 << QStringLiteral("zzz") << QList<int>{};
        QTest::newRow("cleared filter shows all again") << 1 << QString() << range(1, 20);
    }

    void filterNarrowsHeldRowsWithoutFetching()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        // Not the last page, so a call would be possible. Filtering down to a few rows or none
        // leaves the view with room to spare, and that must not be taken for a wish for more rows.
        fetch->answerWith({{20, false}});
        makeTable();
        showTable();
        QLineEdit* filter = table->header()->filterEditor(column);
        QVERIFY(filter && filter->isVisible());
        // A letter is typed and cleared before the text of the row. For the empty text this is the
        // whole test, since typing nothing would never touch the filter.
        QTest::keyClicks(filter, QStringLiteral("x"));
        filter->clear();
        QTest::keyClicks(filter, text);
        QTest::qWait(20);
        QTEST(idsOf(*table), "expectedIds");
        QCOMPARE(fetch->callCount(), 1);
        // The filter only hides rows; all 20 are still held, ready to show when it changes.
        QCOMPARE(handle.heldRowCount(), 20);
    }

    // A cell of row buttons reads as its buttons' labels, so its filter narrows by them
    // (before, it read as nothing and any text hid every row).
    void actionFilterMatchesTheButtonLabels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expectedIds");
        QTest::newRow("a label of every row") << QStringLiteral("edit") << range(1, 4);
        QTest::newRow("a label of some rows") << QStringLiteral("Return") << QList<int>{1, 3};
        QTest::newRow("no label") << QStringLiteral("zzz") << QList<int>{};
    }
    void actionFilterMatchesTheButtonLabels()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, expectedIds);
        QList<DatatableColumn> columns = bookColumns();
        columns.append({.title = QStringLiteral("Action"),
            .field = actionKey,
            .type = ColumnType::Select,
            .options = {QStringLiteral("Edit"), QStringLiteral("Delete")},
            .renderer = [](const DatatableCellContext& cell) {
                QList<DatatableButton> buttons;
                // Only odd ids get the Return button, so "Return" finds rows 1 and 3 of the four.
                // It has no action and is disabled, yet its label counts for the filter all the
                // same.
                if (cell.row.cell(idKey).toInt() % 2 == 1)
                    buttons.append({{}, QStringLiteral("Return"), ButtonType::DETAIL});
                buttons.append({[] {}, QStringLiteral("Edit"), ButtonType::EDIT});
                return buttons;
            }});
        fetch->answerWith({{4, true}});
        makeTable(columns, QSize(900, 500));
        showTable();
        QTRY_COMPARE(table->rowCount(), 4);
        QCOMPARE(table->header()->filterEditor(2)->toolTip(), QStringLiteral("Filters only the rows loaded so far"));
        QTest::keyClicks(table->header()->filterEditor(2), text);
        QTEST(idsOf(*table), "expectedIds");
        // A filter without a match has a message of its own, because more rows may exist on the
        // service than were loaded. With rows showing, the text is empty and the label hidden.
        QCOMPARE(table->emptyStateText(),
            expectedIds.isEmpty() ? QStringLiteral("None of the rows loaded so far match the filter.") : QString());
        QCOMPARE(table->emptyLabel()->isVisible(), expectedIds.isEmpty());
    }

    // An empty table says so, in the screen's words when it gave some; never while a
    // call runs or a failure stands.
    void anEmptyTableSaysSo()
    {
        // No pages are scripted, so the first call stays open and the state during loading can be
        // looked at.
        makeTable();
        showTable();
        QCOMPARE(fetch->callCount(), 1);
        QVERIFY(table->emptyStateText().isEmpty());  // still loading
        fetch->succeed(0, 0, true);
        QTRY_COMPARE(table->emptyStateText(), QStringLiteral("No rows to show."));
        QVERIFY(table->emptyLabel()->isVisible());
        QCOMPARE(table->emptyLabel()->text(), QStringLiteral("No rows to show."));
        // The text has a tag in it on purpose. It may carry what a user typed into a search, so
        // the label must show it letter by letter and not format it.
        table->setEmptyText(QStringLiteral("Nothing matches \u201C<b>dune</b>\u201D."));
        QCOMPARE(table->emptyLabel()->text(), QStringLiteral("Nothing matches \u201C<b>dune</b>\u201D."));
        QCOMPARE(table->emptyLabel()->textFormat(), Qt::PlainText);
        // The message follows the rows held, whoever put them there: a row inserted by hand hides
        // it, and removing all rows brings it back.
        handle.insertRows(0, {DatatableRow{{idKey, 1}, {titleKey, QStringLiteral("Dune")}}});
        QVERIFY(!table->emptyLabel()->isVisible());
        handle.removeAllRows();
        QVERIFY(table->emptyLabel()->isVisible());
        // The table is still empty, but the failure takes precedence: "no rows" would be a false
        // answer when the request did not succeed.
        table->showRequestFailure(QStringLiteral("Search is down."), [] {});
        QVERIFY(!table->emptyLabel()->isVisible());
    }

    void dateCellsShowTheDayOnly_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("service text with time")
            << QVariant(QStringLiteral("2021-03-01 00:00:00.000")) << QStringLiteral("2021-03-01");
        QTest::newRow("ISO with zone") << QVariant(QStringLiteral("2023-05-17T10:20:30.123456Z"))
                                       << QStringLiteral("2023-05-17");
        QTest::newRow("plain day") << QVariant(QStringLiteral("2024-12-31")) << QStringLiteral("2024-12-31");
        QTest::newRow("a date value") << QVariant(QDate(2022, 2, 3)) << QStringLiteral("2022-02-03");
        QTest::newRow("not a date: shown as it came") << QVariant(QStringLiteral("soon")) << QStringLiteral("soon");
        QTest::newRow("absent") << QVariant() << QString();
    }

    // Calls the model's static function, so neither a table nor a fetch is involved. The day is
    // taken from the text as it stands; a text that is no date comes back unchanged, and an
    // invalid value as empty text.
    void dateCellsShowTheDayOnly()
    {
        QFETCH(QVariant, value);
        QTEST(DatatableModel::displayText(ColumnType::Date, value), "shown");
    }

    void cellsAreReadOnlyAndSized()
    {
        fetch->answerWith({{2, true}});
        QList<DatatableColumn> columns = bookColumns();
        // A width of 20 is raised to the least width of 80, while the column without a width
        // counts as 200. These are the 80 and 200 in the sums below.
        columns[1].width = 20;  // below the least
        columns.append({.title = QStringLiteral("Note"), .field = QStringLiteral("note")});  // no width given
        makeTable(columns);
        showTable();
        QTableView* view = table->view();
        QHeaderView* header = view->horizontalHeader();
        // The number column is as wide as it needs (its least width here); the text
        // columns share the rest by their widths (80 and 200), to the pixel.
        const int width = view->viewport()->width();
        QCOMPARE(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2), width);
        QCOMPARE(header->sectionSize(0), 80);
        // With a viewport of 800, say, 720 pixels are shared: 720 * 80 / 280 = 205 and 720 * 200 /
        // 280 = 514. With the 80 of the ID that makes 799, so one column has to take the pixel
        // lost in rounding, hence the small tolerances.
        const int shared = width - 80;
        QVERIFY(qAbs(header->sectionSize(1) - shared * 80 / 280) <= 1);
        QVERIFY(qAbs(header->sectionSize(2) - shared * 200 / 280) <= 2);
        QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
        // Too narrow for them all: each keeps its least width and the view scrolls sideways.
        table->resize(200, 500);
        QTRY_COMPARE(header->sectionSize(0), 80);
        QCOMPARE(header->sectionSize(1), 80);
        QCOMPARE(header->sectionSize(2), 80);
        // Three columns of 80 make 240 pixels, and the bar can move by whatever part of that the
        // viewport does not show.
        QTRY_COMPARE(view->horizontalScrollBar()->maximum(), 240 - view->viewport()->width());
        QCOMPARE(view->rowHeight(0), 45);
        QCOMPARE(view->horizontalHeader()->height(), 90);  // titles 45, filter row 45
        QVERIFY(!view->showGrid());
        QVERIFY(!(view->model()->flags(view->model()->index(0, 1)) & Qt::ItemIsEditable));
        // The user may still drag the column borders, even though the table works out the widths
        // itself.
        QCOMPARE(view->horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
        // An absent text cell shows as empty text.
        QCOMPARE(view->model()->index(0, 2).data().toString(), QString());
    }

    // A text column is at least as wide as its longest text while that fits, so a short
    // column of long names is not cut while a wide one has room to spare; a number or
    // date column takes what its texts need and no share of the rest.
    void columnsMakeRoomForTheirTexts()
    {
        const QString longName = QStringLiteral("Silverbrook Reading Circle");
        fetch->answerWith({{2, true}});
        QList<DatatableColumn> columns{{.title = QStringLiteral("ID"), .field = idKey, .type = ColumnType::Number},
            {.title = QStringLiteral("Name"), .field = QStringLiteral("name"), .width = 80},
            {.title = QStringLiteral("Book"), .field = titleKey, .width = 800},
            {.title = QStringLiteral("Finish"), .field = QStringLiteral("finish"), .type = ColumnType::Date}};
        makeTable(columns, QSize(900, 500));
        showTable();
        // The fetched rows have no name, so this inserted row alone sets the width the name column
        // needs. It comes after the table is shown, so the widths must be worked out again when
        // rows change.
        handle.insertRows(0,
            {DatatableRow{{idKey, 12345}, {QStringLiteral("name"), longName}, {titleKey, QStringLiteral("Tide")},
                {QStringLiteral("finish"), QDate(2024, 3, 8)}}});
        QHeaderView* header = table->view()->horizontalHeader();
        const QFontMetrics metrics = table->view()->fontMetrics();
        // By shares alone the name would get 80 of 880 parts, about a tenth of the room and too
        // little for the text. The added space is the padding on both sides of the cell.
        QTRY_VERIFY(header->sectionSize(1) >= metrics.horizontalAdvance(longName) + 2 * Theme::space::small);
        QVERIFY(header->sectionSize(3) >= metrics.horizontalAdvance(QStringLiteral("2024-03-08")));
        QVERIFY(header->sectionSize(0) < header->sectionSize(2) / 3);  // no share for the ID
        QCOMPARE(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2) + header->sectionSize(3),
            table->view()->viewport()->width());
    }

    // Rows that do not fill the view give no scroll bar to drag, so the table has to ask for the
    // next page without the user.
    void rowsThatFitTheViewAskForMore_data()
    {
        QTest::addColumn<Pages>("pages");
        QTest::addColumn<int>("expectedCalls");
        QTest::newRow("short pages in a tall table fill it") << Pages{{3, false}, {3, false}, {3, true}} << 3;
        // An empty page that is not marked as the last leaves the view as empty as before. Asking
        // again on that ground alone could go on without end, so one call is all.
        QTest::newRow("an empty page stops the filling") << Pages{{0, false}, {3, false}} << 1;
    }

    void rowsThatFitTheViewAskForMore()
    {
        QFETCH(Pages, pages);
        fetch->answerWith(pages);
        // Below the header of 90 pixels there is room for about 13 rows of 45. All nine scripted
        // rows fit, so it is the last-page mark that ends the filling and not a full view.
        makeTable(bookColumns(), QSize(800, 700));
        showTable();
        QTest::qWait(20);
        QTEST(fetch->callCount(), "expectedCalls");
    }

    void sortingStartsOver()
    {
        QList<DatatableColumn> columns = bookColumns();
        columns[1].sortable = true;
        // The first page is also the last, so without a restart the pager would refuse the second
        // call.
        fetch->answerWith({{20, true}, {20, false}});
        makeTable(columns);
        showTable();
        QVERIFY(table->pager()->hasReachedLastPage());
        clickHeader(1);
        QCOMPARE(fetch->callCount(), 2);
        QCOMPARE(fetch->call(1).request.sortField, titleKey);
        // Ids 21 to 40 are the second page of the fake. Had the rows been added and not replaced,
        // 1 to 20 would stand before them.
        QCOMPARE(idsOf(*table), range(21, 40));
        // The reset must reach the pager too: the new order has its own last page, and this one
        // said there is more.
        QVERIFY(!table->pager()->hasReachedLastPage());
    }

    // bookColumns() marks no column as sortable, so the click must neither start a call nor drop
    // the rows.
    void unsortableHeadersDoNothing()
    {
        fetch->answerWith({{20, true}});
        makeTable();
        showTable();
        clickHeader(1);
        QCOMPARE(fetch->callCount(), 1);
        QCOMPARE(table->rowCount(), 20);
    }

private:
    // Clicks 10 pixels in from the left, clear of the border where a press would start to resize
    // the column, and 10 pixels down, in the strip of titles and not in the filter row that begins
    // at 45.
    void clickHeader(int column)
    {
        QHeaderView* header = table->view()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + 10, 10);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
};

// Supplies main() with a QApplication. The moc include after it is needed because the class with
// Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(DatatableTest)
#include "tst_datatable.moc"
