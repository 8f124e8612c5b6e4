// Lists put out whole against the real library service: a CSV file and a PDF hold every
// row the list matches (not only the rows the table has loaded), with its search and
// the columns it shows; cells with commas, quotes and accents come back as they were, and
// a cell that looks like a formula is written as text.
#include "app/my_app.h"
#include "app_under_test.h"
#include "core/csv/csv_writer.h"
#include "list_output_answers.h"
#include "session_fixture.h"
#include "test_support.h"
#include "ui/list_output/list_output_bar.h"
#include "ui/list_output/list_output_dialogs.h"
#include "ui/pages/admin/list/admin_list_page.h"
#include "ui/pages/user/lend/lend_page.h"
#include "ui/widgets/custom_datatable/custom_datatable.h"
#include "ui/widgets/custom_datatable/datatable_header.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The longest wait in milliseconds, for steps that depend on the real service. It is a ceiling: a
// wait ends as soon as its condition holds.
constexpr int slow = 30000;
constexpr int shelves = 1050;  // more than one page of the service's largest pages

// The comma and the quotes force the CSV writer to quote the cell, and the accents show whether
// the encoding survives.
const QString awkward = QStringLiteral("Herbert, \"Frank\" & Émile Zoë");
// A leading equals sign makes a spreadsheet evaluate the cell. The commas and quotes inside mean
// it has to be quoted as well as guarded.
const QString formula = QStringLiteral("=HYPERLINK(\"http://example.org\",\"x\")");

// Pads to four digits, so 7 gives "Shelf 0007". All names have the same length and none is part of
// another; unpadded, "Shelf 7" would be found inside "Shelf 70" and a missing row would go
// unnoticed in the PDF's text.
QString shelfName(int n)
{
    return QStringLiteral("Shelf %1").arg(n, 4, 10, QLatin1Char('0'));
}

}  // namespace

// One service process and its shelves are shared by all tests, while each test opens its own app.
// Rows added by one test stay for the later ones, so totals are asked of the service instead of
// being written down here.
class TestListOutput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void theCsvHoldsEveryMatchingRowWithTheColumnsShown();
    void theCsvFollowsTheSearchAndTheFilterRow();
    void aPrintedListHoldsEveryRowOverItsPages();
    void thePrintDialogOpensWithThePaperChosenLastTime();
    void theReadersLendsExport();
    void theOverdueListHoldsTheLateLendsOnly();
    void aCancelledExportWritesNothingAndLeavesTheBarReady();
    void aFailedRequestSaysWhyAndWritesNothing();

private:
    AdminListPage* openList(const QString& path);
    // Runs `start` and waits for the bar to finish; false when it did not.
    bool runToEnd(ListOutputBar* bar, const std::function<void()>& start);

    std::unique_ptr<sbtest::ServerProcess> m_server;
    std::string m_adminToken;
    std::unique_ptr<MyApp> m_app;
    // Shared by all tests and removed at the end. Each test uses file names of its own, so a check
    // that a file does not exist cannot be upset by another test.
    QTemporaryDir m_files;
    // Not owned: `openList` hands the object to the page's output bar. It is valid only while
    // `m_app` lives.
    AnsweringDialogs* m_dialogs = nullptr;
};

void TestListOutput::initTestCase()
{
    m_server = std::make_unique<sbtest::ServerProcess>();
    const sbtest::Api api(m_server->port());
    m_adminToken = api.login(sbtest::adminEmail, sbtest::adminPassword);
    // The rows go through the service's own API, and each must be created (201), since the tests
    // count on every number from 1 to 1050 being there.
    for (int n = 1; n <= shelves; ++n)
        QCOMPARE(api.post("/api/admin/categories", {{"name", shelfName(n).toStdString()}}, m_adminToken).status, 201);
    QCOMPARE(api.post("/api/admin/categories", {{"name", awkward.toStdString()}}, m_adminToken).status, 201);
    QCOMPARE(api.post("/api/admin/categories", {{"name", formula.toStdString()}}, m_adminToken).status, 201);
}

// Runs after each test, also a failed one. Destroying the app takes the output bar and its dialogs
// along, so the borrowed pointer is cleared with it.
void TestListOutput::cleanup()
{
    m_app.reset();
    m_dialogs = nullptr;
}

// Opens the app as the administrator on a list page, waits until the table has settled, and puts
// answering dialogs in place of the real ones. Returns null on failure, which callers must check:
// QVERIFY returns without a value and cannot be used in this function.
AdminListPage* TestListOutput::openList(const QString& path)
{
    useEmptySessionStore();
    User admin;
    admin.id = 1;
    admin.name = QStringLiteral("Admin");
    admin.email = QString::fromStdString(sbtest::adminEmail);
    admin.role = Role{.id = 1, .name = QStringLiteral("admin")};
    // Token and user are stored before the app opens, so that it starts signed in and may show an
    // admin page. The token is a real one from the service; the user record is put together here.
    awaitTask(SharedKeyValue().setToken(QString::fromStdString(m_adminToken)));
    awaitTask(SharedKeyValue().setUser(admin));
    m_app = uitest::openApp(QUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(m_server->port())), path);
    if (!m_app)
        return nullptr;
    AdminListPage* page = nullptr;
    const bool loaded = QTest::qWaitFor(
        [&] {
            // Looked up anew on each round, as the page may not exist yet while the app is still
            // starting.
            page = uitest::currentInner<AdminListPage>(*m_app);
            // Rows alone are not enough: a fetch still under way could change the row count, or be
            // caught by a test that pauses or stops the service.
            return page && page->table()->rowCount() > 0 && !page->table()->pager()->isFetching();
        },
        slow);
    if (!loaded)
        return nullptr;
    auto dialogs = std::make_unique<AnsweringDialogs>();
    // The plain pointer is taken before the move, after which `dialogs` is empty.
    m_dialogs = dialogs.get();
    page->outputBar()->setDialogs(std::move(dialogs));
    return page;
}

// Starts an export or print and waits for its `finished` signal. True means only that the run
// ended and the bar is idle, not that a file was written: the test of the failed request gets true
// as well.
bool TestListOutput::runToEnd(ListOutputBar* bar, const std::function<void()>& start)
{
    bool ended = false;
    // Connected before `start` is called, so that a run which ends inside that call is not missed.
    const auto connection = connect(bar, &ListOutputBar::finished, this, [&] { ended = true; });
    start();
    const bool done = QTest::qWaitFor([&] { return ended; }, slow);
    // The lambda writes to the local `ended`; left connected, a later run of the same bar would
    // write to a variable that no longer exists.
    disconnect(connection);
    return done && !bar->isRunning();
}

void TestListOutput::theCsvHoldsEveryMatchingRowWithTheColumnsShown()
{
    AdminListPage* page = openList(QStringLiteral("/admin/categories"));
    QVERIFY(page);
    // Without this the test would prove little: a file of the loaded rows would then be a full one
    // too.
    QVERIFY(page->table()->rowCount() < shelves);  // the table holds only its first pages
    m_dialogs->file = m_files.filePath(QStringLiteral("categories.csv"));
    QVERIFY(runToEnd(page->outputBar(), [&] { QTest::mouseClick(page->outputBar()->exportButton(), Qt::LeftButton); }));

    QFile file(m_dialogs->file);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file opens with the three bytes of the UTF-8 byte-order mark, followed by the header
    // row.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                             "ID,Name\r\n"));
    QVERIFY(bytes.endsWith("\r\n"));
    // The mark's three bytes are cut off, or they would stick to the first header cell.
    const QList<QStringList> records = readCsv(bytes.mid(3));
    // A limit of 1 keeps the reply small; only `total_records` is wanted from it.
    const sbtest::Reply all = sbtest::Api(m_server->port()).get("/api/admin/categories?page=1&limit=1", m_adminToken);
    // The first record is the header, so it is not counted.
    QCOMPARE(records.size() - 1, all.body["data"]["total_records"].get<int>());
    QSet<QString> names;
    for (const QStringList& record : records) {
        // The header goes through this loop too. Its "Name" ends up in the set, which harms none
        // of the lookups below.
        QCOMPARE(record.size(), 2);  // the shown columns only: no slug, no "Action"
        names.insert(record.at(1));
    }
    for (int n = 1; n <= shelves; ++n)
        QVERIFY2(names.contains(shelfName(n)), qPrintable(shelfName(n)));
    QVERIFY(names.contains(awkward));
    QVERIFY(!names.contains(formula));  // never as a bare formula
    // The guard is an apostrophe in front, which makes a spreadsheet take the cell as text.
    QVERIFY(names.contains(QLatin1Char('\'') + formula));
    // The guard can be undone: taking it off gives back the exact name.
    QCOMPARE(CsvWriter::unguardedField(QLatin1Char('\'') + formula), formula);
    // Checked in the raw bytes, since `readCsv` has already undone the quoting: the cell is in
    // quotes and each inner quote is doubled.
    QVERIFY(bytes.contains(QStringLiteral("\"Herbert, \"\"Frank\"\" & Émile Zoë\"").toUtf8()));
}

void TestListOutput::theCsvFollowsTheSearchAndTheFilterRow()
{
    AdminListPage* page = openList(QStringLiteral("/admin/categories"));
    QVERIFY(page);
    QTest::keyClicks(page->searchBox(), QStringLiteral("Shelf 10"));  // Shelf 1000…1050
    // 1000 to 1050 are 51 names. "Shelf 0010" is not among them, because of the padding. The
    // loading state is checked as well, so that the count is not read in the middle of a reload.
    QTRY_VERIFY_WITH_TIMEOUT(!page->table()->isLoadingShown() && page->table()->rowCount() == 51, slow);
    // Without byte-order mark this time.
    m_dialogs->file = m_files.filePath(QStringLiteral("search.csv"));
    m_dialogs->byteOrderMark = false;
    QVERIFY(runToEnd(page->outputBar(), [&] { page->outputBar()->exportCsv(); }));
    QFile file(m_dialogs->file);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("ID,Name\r\n"));
    // Nothing is cut off here, because this file has no byte-order mark.
    QList<QStringList> records = readCsv(bytes);
    QCOMPARE(records.size() - 1, 51);
    for (qsizetype i = 1; i < records.size(); ++i)
        QVERIFY(records.at(i).at(1).contains(QStringLiteral("Shelf 10")));

    // The filter row narrows what goes out as it narrows what is shown.
    QLineEdit* nameFilter = page->table()->header()->filterEditor(1);
    // Column 1 is the name; column 0 is the ID.
    QVERIFY(nameFilter);
    // Search and filter must both apply. "104" alone would also match "Shelf 0104", which the
    // search has already left out, so 1040 to 1049 remain.
    QTest::keyClicks(nameFilter, QStringLiteral("104"));
    m_dialogs->file = m_files.filePath(QStringLiteral("filtered.csv"));
    QVERIFY(runToEnd(page->outputBar(), [&] { page->outputBar()->exportCsv(); }));
    QFile filtered(m_dialogs->file);
    QVERIFY(filtered.open(QIODevice::ReadOnly));
    records = readCsv(filtered.readAll());
    QStringList names;
    for (qsizetype i = 1; i < records.size(); ++i)
        names.append(records.at(i).at(1));
    // Sorted because the test is about which rows go out, not their order.
    names.sort();
    QCOMPARE(names,
        QStringList({QStringLiteral("Shelf 1040"), QStringLiteral("Shelf 1041"), QStringLiteral("Shelf 1042"),
            QStringLiteral("Shelf 1043"), QStringLiteral("Shelf 1044"), QStringLiteral("Shelf 1045"),
            QStringLiteral("Shelf 1046"), QStringLiteral("Shelf 1047"), QStringLiteral("Shelf 1048"),
            QStringLiteral("Shelf 1049")}));
}

void TestListOutput::aPrintedListHoldsEveryRowOverItsPages()
{
    AdminListPage* page = openList(QStringLiteral("/admin/categories"));
    QVERIFY(page);
    m_dialogs->file = m_files.filePath(QStringLiteral("categories.pdf"));
    QVERIFY(runToEnd(page->outputBar(), [&] { page->outputBar()->print(ListOutputBar::Paper::Pdf); }));
    const QString text = pdfText(m_dialogs->file);
    // An empty text would mean the PDF could not be read, which is easier to understand here than
    // as a missing first shelf below.
    QVERIFY(!text.isEmpty());
    // For a person to look at the pages (scripts/screenshots does likewise).
    if (const QString keep = qEnvironmentVariable("SILVERBROOK_KEEP_PAPER"); !keep.isEmpty())
        QFile::copy(m_dialogs->file, QDir(keep).filePath(QStringLiteral("categories.pdf")));
    // Looked up in the text of the whole document, so a row dropped at a page break is noticed.
    for (int n = 1; n <= shelves; ++n)
        QVERIFY2(text.contains(shelfName(n)), qPrintable(shelfName(n)));
    QVERIFY(text.contains(QStringLiteral("Herbert, \"Frank\" & Émile Zoë")));
    QVERIFY(text.contains(QStringLiteral("Silverbrook Library · Category Data")));
    QVERIFY(text.contains(QDate::currentDate().toString(Qt::ISODate)));
    const QRegularExpression pageFoot(QStringLiteral("Page (\\d+) of (\\d+)"));
    // Each page foot must carry the next number, and the total must equal the feet found: three
    // pages have to read "1 of 3", "2 of 3", "3 of 3". A skipped, repeated or wrongly totalled
    // page fails.
    int pages = 0;
    int last = 0;
    for (auto it = pageFoot.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        ++pages;
        QCOMPARE(match.captured(1).toInt(), pages);
        last = match.captured(2).toInt();
    }
    // With a single page the numbering would hardly be tested.
    QVERIFY(pages > 1);
    QCOMPARE(last, pages);
}

void TestListOutput::thePrintDialogOpensWithThePaperChosenLastTime()
{
    AdminListPage* page = openList(QStringLiteral("/admin/categories"));
    QVERIFY(page);
    m_dialogs->file = m_files.filePath(QStringLiteral("printed-first.pdf"));
    // The first run makes the choice of paper that the second one should find.
    QVERIFY(runToEnd(page->outputBar(), [&] { page->outputBar()->print(ListOutputBar::Paper::Printer); }));
    QVERIFY(QFileInfo(m_dialogs->file).size() > 0);
    m_dialogs->file = m_files.filePath(QStringLiteral("printed-again.pdf"));
    QVERIFY(runToEnd(page->outputBar(), [&] { page->outputBar()->print(ListOutputBar::Paper::Printer); }));
    // Read after the second run, so it is the size which that opening of the dialog offered.
    QCOMPARE(m_dialogs->paperOffered, QPageSize::Letter);
}

void TestListOutput::theReadersLendsExport()
{
    // The reader's own lends, all of them, through the "Lend List" screen.
    const sbtest::Api api(m_server->port());
    const std::string readerToken = api.login(sbtest::readerEmail, sbtest::readerPassword);
    const sbtest::Reply books = api.get("/api/books?page=1&limit=3");
    QCOMPARE(books.status, 200);
    // Each of the first books is lent from today for seven days. Every lend must be accepted, or
    // the list could be too short to tell anything.
    for (const auto& book : books.body["data"]["data"])
        QCOMPARE(
            api.post("/api/lends/" + book["slug"].get<std::string>(),
                   {{"start_date", sbtest::dateFromToday(0)}, {"finish_date", sbtest::dateFromToday(7)}}, readerToken)
                .status,
            201);
    // Asked for after the lends are made. The reader may have had others before, so the total
    // comes from the service instead of being taken as three.
    const int lends = api.get("/api/lends?page=1&limit=1", readerToken).body["data"]["total_records"].get<int>();

    // `openList` is not used here: it signs in the administrator and waits for an admin page,
    // while this is the reader's own screen.
    useEmptySessionStore();
    User reader;
    reader.id = 2;
    reader.name = QStringLiteral("Reader");
    reader.email = QString::fromStdString(sbtest::readerEmail);
    awaitTask(SharedKeyValue().setToken(QString::fromStdString(readerToken)));
    awaitTask(SharedKeyValue().setUser(reader));
    m_app = uitest::openApp(
        QUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(m_server->port())), QStringLiteral("/lend"));
    QVERIFY(m_app);
    auto* page = uitest::current<LendPage>(*m_app);
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(page->table()->rowCount() > 0, slow);
    auto dialogs = std::make_unique<AnsweringDialogs>();
    dialogs->file = m_files.filePath(QStringLiteral("lends.csv"));
    // Kept aside because `dialogs` is moved into the bar on the next line and can no longer be
    // read.
    const QString path = dialogs->file;
    page->outputBar()->setDialogs(std::move(dialogs));
    QVERIFY(runToEnd(page->outputBar(), [&] { page->outputBar()->exportCsv(); }));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QStringList> records = readCsv(file.readAll().mid(3));
    QCOMPARE(records.first(),
        QStringList({QStringLiteral("ID"), QStringLiteral("Book"), QStringLiteral("Start Date"),
            QStringLiteral("Finish Date"), QStringLiteral("Returned"), QStringLiteral("Due")}));
    // One record per lend, plus the header.
    QCOMPARE(records.size() - 1, lends);
    // Dates as the table shows them.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$")).match(records.at(1).at(2)).hasMatch());
}

void TestListOutput::theOverdueListHoldsTheLateLendsOnly()
{
    const sbtest::Api api(m_server->port());
    // A new reader with a name of its own, so that the late lend can be recognised by name in the
    // file.
    const auto [token, readerId] = api.newReader("Olive Overdue");
    Q_UNUSED(token);
    const sbtest::Reply books = api.get("/api/books?page=1&limit=3");
    QCOMPARE(books.status, 200);
    // Makes a lend whose dates are given in days from today, negative for the past, and returns
    // its ID, or -1 when the service refuses it. One check after the calls can then cover all
    // three.
    const auto lendOf = [&](int book, int fromToday, int dueFromToday, bool returned) {
        const sbtest::Reply made = api.post("/api/admin/lends/" + std::to_string(book),
            {{"start_date", sbtest::dateFromToday(fromToday)}, {"finish_date", sbtest::dateFromToday(dueFromToday)},
                {"user_id", readerId}, {"returned", returned}},
            m_adminToken);
        return made.status == 201 ? made.body["data"]["id"].get<int>() : -1;
    };
    // Three lends that differ in one point each: due five days ago and still out, the same dates
    // but returned, and still out but not yet due. Only the first is overdue.
    const int late = lendOf(books.body["data"]["data"][0]["id"].get<int>(), -20, -5, false);
    const int backLate = lendOf(books.body["data"]["data"][1]["id"].get<int>(), -20, -5, true);
    const int notYetDue = lendOf(books.body["data"]["data"][2]["id"].get<int>(), -1, 10, false);
    QVERIFY(late > 0 && backLate > 0 && notYetDue > 0);

    AdminListPage* page = openList(QStringLiteral("/admin/lends"));
    QVERIFY(page);
    QVERIFY(page->outputBar()->exportMenu());
    m_dialogs->file = m_files.filePath(QStringLiteral("overdue.csv"));
    // `Narrowed` asks for the overdue lends instead of the whole list, with columns of their own.
    QVERIFY(runToEnd(page->outputBar(), [&] { page->outputBar()->exportCsv(ListOutputBar::Which::Narrowed); }));
    QFile file(m_dialogs->file);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QStringList> records = readCsv(file.readAll().mid(3));
    QCOMPARE(records.first(),
        QStringList({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Email"), QStringLiteral("Book"),
            QStringLiteral("Finish Date"), QStringLiteral("Days Late")}));
    // IDs are collected instead of rows counted, since other overdue lends may be on the service.
    QStringList ids;
    for (qsizetype i = 1; i < records.size(); ++i) {
        ids.append(records.at(i).at(0));
        if (records.at(i).at(0) == QString::number(late)) {
            QCOMPARE(records.at(i).at(1), QStringLiteral("Olive Overdue"));
            QVERIFY(records.at(i).at(2).contains(QLatin1Char('@')));
            // Due at today minus 5, so five days late.
            QCOMPARE(records.at(i).at(5), QStringLiteral("5"));
        }
    }
    // This also proves that the branch in the loop ran; without the row its checks would have been
    // passed over silently.
    QVERIFY(ids.contains(QString::number(late)));
    QVERIFY(!ids.contains(QString::number(backLate)));
    QVERIFY(!ids.contains(QString::number(notYetDue)));
}

void TestListOutput::aCancelledExportWritesNothingAndLeavesTheBarReady()
{
    AdminListPage* page = openList(QStringLiteral("/admin/categories"));
    QVERIFY(page);
    m_dialogs->file = m_files.filePath(QStringLiteral("cancelled.csv"));
    // With the service paused the export cannot finish before it is cancelled, whatever the speed
    // of the machine.
    m_server->pause();  // the rows' request waits
    page->outputBar()->exportCsv();
    // The run counts as started as soon as `exportCsv` returns, before any reply.
    QVERIFY(page->outputBar()->isRunning());
    QVERIFY(page->outputBar()->progressBar()->isVisible());
    QVERIFY(page->isEnabled());  // the window stays usable meanwhile
    QTest::mouseClick(page->outputBar()->cancelButton(), Qt::LeftButton);
    // Cancelling takes effect within the click: the bar is idle at once, without waiting for the
    // service.
    QVERIFY(!page->outputBar()->isRunning());
    QVERIFY(page->outputBar()->exportButton()->isVisible());
    // Resumed so that the held request is answered after all, which is the case under test, and so
    // that later tests have a working service.
    m_server->resume();
    QTest::qWait(500);  // the late reply is dropped
    QVERIFY(!QFile::exists(m_dialogs->file));
    QVERIFY(!page->outputBar()->isRunning());
}

void TestListOutput::aFailedRequestSaysWhyAndWritesNothing()
{
    AdminListPage* page = openList(QStringLiteral("/admin/categories"));
    QVERIFY(page);
    m_dialogs->file = m_files.filePath(QStringLiteral("unreachable.pdf"));
    // Stopped only once the page has loaded, so it is the print's own request that fails.
    m_server->stop();
    // A failed run must still emit `finished`, or this would wait for the full limit and return
    // false.
    QVERIFY(runToEnd(page->outputBar(), [&] { page->outputBar()->print(ListOutputBar::Paper::Pdf); }));
    // Started again before the checks, so that a failing one does not leave the service down.
    m_server->restart();
    QVERIFY(!QFile::exists(m_dialogs->file));
    // The reason is shown on a card, which may appear a little after the run has ended, hence the
    // wait.
    QTRY_VERIFY(uitest::cardTexts(m_app.get()).join(QLatin1Char('\n')).contains(QStringLiteral("Oh No!")));
    // The print button is back, so the reader can try again.
    QVERIFY(page->outputBar()->printButton()->isVisible());
}

QTEST_MAIN(TestListOutput)
#include "tst_list_output.moc"
