// An administrator imports books and readers from CSV files through the import window
// of the Books and Users lists, against the real library service: the header's guess
// and a changed field, a dry run that writes nothing, the import, the same file again
// creating nothing twice, the refused rows saved and read back, a file the reader
// refuses, and the session ending between two batches.
#include "core/csv/csv_reader.h"
#include "core/csv/import_rows.h"
#include "cubit/import/import_run.h"
#include "database/shared_key_value.h"
#include "journey.h"
#include "task_helpers.h"
#include "ui/pages/admin/import/import_file_dialogs.h"
#include "ui/pages/admin/import/import_mapping_model.h"
#include "ui/pages/admin/import/import_report_model.h"
#include "ui/pages/admin/import/import_window.h"
#include "ui/pages/admin/list/admin_list_page.h"
#include "ui/widgets/custom_datatable/custom_datatable.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using journey::Journey;

namespace {

// Drives the real import window through a signed-in application and checks each result twice, in
// the window's own models and labels and through the service's API. A test builds a CSV file, gets
// the window from openImport together with the object that answers its file dialogs, sets that
// object's path, then clicks. runWith presses a run button and returns once the window reports the
// run's end, so the report, the summary and the API can be read straight after it. The temporary
// directory is shared by the tests. The constant is in milliseconds and bounds the waits for a run
// and for the list to reload.
constexpr int slow = 30000;

// Answers the file windows with the paths the test chose.
class ChosenFiles : public ImportFileDialogs {
public:
    // Read at the moment the window asks, so a test sets the path before it clicks the button.
    QString toRead;
    QString toSave;
    // Calls back before returning, with no event loop in between. That is why the tests can look
    // at the mapping right after the click on the choose button, without waiting.
    void askFileToRead(QWidget*, std::function<void(QString)> then) override { then(toRead); }
    void askFileToSave(QWidget*, const QString&, std::function<void(QString, bool)> then) override
    {
        then(toSave, true);
    }
};

// Opening with WriteOnly truncates, so a path used by an earlier data row starts afresh, even
// after a row that grew its file to 100 MB. The file is flushed and closed when the function
// returns, before the window reads it. A failed QVERIFY here returns from this helper, not from
// its caller.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The outcome words of the report, line by line ("2 Would create").
QStringList reportLines(const ImportWindow& window)
{
    QStringList lines;
    const ImportReportModel& report = *window.report();
    for (int r = 0; r < report.rowCount(); ++r)
        lines << report.index(r, ImportReportModel::RowColumn).data().toString() + u' '
                + report.index(r, ImportReportModel::OutcomeColumn).data().toString();
    return lines;
}

QString reason(const ImportWindow& window, int reportRow)
{
    return window.report()->index(reportRow, ImportReportModel::DetailColumn).data().toString();
}

}  // namespace

// The helpers stand above the private slots because Qt Test runs each private slot as a test; a
// slot ending in _data feeds the test of the same name. m_dir lasts as long as the test object, so
// files written by one test stay there for the next.
class ImportJourneysTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Opens the kind's list, then its import window with the file windows answered.
    ImportWindow* openImport(Journey& trip, const QString& sidebar, const QString& path, ChosenFiles** files)
    {
        // The order matters: the sidebar is there to click after signing in, and the list is
        // looked for once its path is reached. On a failure here or below the result is null and
        // *files is left unset, so callers check the window before they touch files.
        if (!trip.signInAsAdmin() || !trip.clickSidebar(sidebar) || !trip.waitForPath(path))
            return nullptr;
        AdminListPage* page = trip.listPage();
        // The page can be up before its import button is shown, hence the wait of up to 10 seconds
        // on visibility rather than a single look.
        if (!page || !page->importButton()
            || !QTest::qWaitFor([page] { return page->importButton()->isVisible(); }, 10000))
            return nullptr;
        QTest::mouseClick(page->importButton(), Qt::LeftButton);
        ImportWindow* window = page->importWindow();
        if (!window || !QTest::qWaitForWindowExposed(window))
            return nullptr;
        auto chosen = std::make_unique<ChosenFiles>();
        *files = chosen.get();
        // The window takes ownership. The plain pointer was taken before the move and is good for
        // as long as the window keeps these dialogs.
        window->setDialogs(std::move(chosen));
        return window;
    }

    // Presses the button and waits for the run it starts to end.
    bool runWith(ImportWindow* window, QPushButton* button)
    {
        // The spy is made before the click, so a run that ends during the click is still counted.
        QSignalSpy ended(window, &ImportWindow::runEnded);
        // A click on a disabled button starts nothing, and the wait would then last its full 30
        // seconds; this fails at once instead.
        if (!button->isEnabled())
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        // wait() answers for a signal that comes while it waits; the count accepts a run that had
        // already ended. A failed run ends too, so true means "ended", not "succeeded".
        return ended.wait(slow) || ended.count() == 1;
    }

    std::string anExistingBarcode(const Journey& trip)
    {
        // Needs a library that already holds at least one copy; its barcode is used to provoke a
        // refusal.
        const sbtest::Reply copies = trip.api().get("/api/admin/copies?page=1&limit=1", trip.adminToken());
        return copies.body["data"]["data"][0]["barcode"];
    }

private Q_SLOTS:
    // Runs once before the tests; if it fails, Qt Test skips them all.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void booksFromADryRunToAMendedFile()
    {
        Journey trip(journey::laptop);
        const std::string taken = anExistingBarcode(trip);
        const QString file = m_dir.filePath(QStringLiteral("catalogue.csv"));
        // As a spreadsheet saves it where the comma is the decimal sign: `;`, a BOM, CRLF.
        writeFile(file,
            "\xEF\xBB\xBFTitle;ISBN;Author;Publisher;Genre;Year;Barcodes;Shelf;Notes\r\n"
            "Quillwort Ledger;978-0-306-40615-7;Ida Inkwell;Quay Press;Essays;2001;IMPJ-1;B4;first\r\n"
            "Crooked Number;9780306406158;Ida Inkwell;Quay Press;Essays;2002;;B4;bad check digit\r\n"
            "Borrowed Barcode;;Otto Other;Quay Press;Essays;2003;"
                + QByteArray::fromStdString(taken)
                + ";B4;taken barcode\r\n"
                  "Second Quillwort;;Ida Inkwell;;\"Essays; Letters\";2004;IMPJ-2;B5;two categories\r\n");
        ChosenFiles* files = nullptr;
        ImportWindow* window = openImport(trip, QStringLiteral("Books"), QStringLiteral("/admin/books"), &files);
        QVERIFY(window);
        QCOMPARE(window->kind(), ImportRows::Kind::Books);

        files->toRead = file;
        QTest::mouseClick(window->chooseButton(), Qt::LeftButton);
        QVERIFY(window->mapping());
        // The header is not counted: five lines, four rows.
        QCOMPARE(window->mapping()->rowsInFile(), 4);
        // Guessed from the header; "Notes" names no field.
        QCOMPARE(window->fieldBox(0)->currentText(), QStringLiteral("Title"));
        // The header says "Genre", which the guess takes as another word for the categories field.
        QCOMPARE(window->fieldBox(4)->currentText(), QStringLiteral("Categories"));
        QCOMPARE(window->fieldBox(7)->currentText(), QStringLiteral("Shelf"));
        QCOMPARE(window->fieldBox(8)->currentText(), QStringLiteral("(ignore)"));
        // The shelf is not to be taken from this file.
        window->fieldBox(7)->setFocus();
        // setCurrentIndex alone does not emit activated, which Qt keeps for a choice made by the
        // user, so the signal is emitted by hand to stand for that choice.
        QComboBox* shelf = window->fieldBox(7);
        shelf->setCurrentIndex(shelf->findText(QStringLiteral("(ignore)")));
        Q_EMIT shelf->activated(shelf->currentIndex());
        QCOMPARE(window->mapping()->mapping().at(7), ImportRows::ignored);

        // The dry run reports and writes nothing.
        QVERIFY(runWith(window, window->dryRunButton()));
        QCOMPARE(reportLines(*window),
            (QStringList{QStringLiteral("2 Would create"), QStringLiteral("3 Refused"), QStringLiteral("4 Refused"),
                QStringLiteral("5 Would create")}));
        QVERIFY2(reason(*window, 1).contains(QStringLiteral("check digit")), qPrintable(reason(*window, 1)));
        QVERIFY2(reason(*window, 2).contains(QString::fromStdString(taken)), qPrintable(reason(*window, 2)));
        QCOMPARE(window->report()->index(0, ImportReportModel::NameColumn).data().toString(),
            QStringLiteral("Quillwort Ledger"));
        QVERIFY2(window->summaryLabel()->text().contains(QStringLiteral("2 would be created, 0 reused, 2 refused")),
            qPrintable(window->summaryLabel()->text()));
        QVERIFY(!window->progressBar()->isVisible());
        const std::string token = trip.adminToken();
        // Both acceptable titles contain "Quillwort", so this count goes from 0 after the dry run
        // to 2 once they are imported.
        QCOMPARE(trip.api().get("/api/books/search/Quillwort", token).body["data"]["total_records"].get<int>(), 0);

        // The import does it, and the list behind shows it.
        QVERIFY(runWith(window, window->importButton()));
        QCOMPARE(reportLines(*window),
            (QStringList{QStringLiteral("2 Created"), QStringLiteral("3 Refused"), QStringLiteral("4 Refused"),
                QStringLiteral("5 Created")}));
        QVERIFY2(window->summaryLabel()->text().startsWith(
                     QStringLiteral("Imported 4 rows: 2 created, 0 reused, 2 refused")),
            qPrintable(window->summaryLabel()->text()));
        const sbtest::Reply found = trip.api().get("/api/books/search/Quillwort%20Ledger", token);
        QCOMPARE(found.body["data"]["total_records"].get<int>(), 1);
        const sbtest::Json book = found.body["data"]["data"][0];
        // The file has the number with hyphens; it is stored as bare digits.
        QCOMPARE(book["isbn"].get<std::string>(), std::string("9780306406157"));
        const sbtest::Reply copies
            = trip.api().get("/api/admin/books/" + book["slug"].get<std::string>() + "/copies", token);
        QCOMPARE(copies.body["data"]["data"][0]["barcode"].get<std::string>(), std::string("IMPJ-1"));
        QVERIFY(copies.body["data"]["data"][0]["shelf"].is_null());  // the column was ignored
        AdminListPage* page = trip.listPage();
        // The list reloads on its own time, so this polls. The row count is tested first because
        // rowAt(0) needs a row.
        QTRY_VERIFY_WITH_TIMEOUT(page->table()->rowCount() > 0
                && page->table()->handle().rowAt(0)->cell(QStringLiteral("title")).toString().contains(u"Quillwort"),
            slow);

        // The same file again creates nothing.
        QVERIFY(runWith(window, window->importButton()));
        QVERIFY2(window->summaryLabel()->text().contains(QStringLiteral("0 created, 2 reused, 2 refused")),
            qPrintable(window->summaryLabel()->text()));
        QCOMPARE(trip.api().get("/api/books/search/Quillwort", token).body["data"]["total_records"].get<int>(), 2);

        // The refused rows, to mend: the file's columns as they were, the reason last.
        files->toSave = m_dir.filePath(QStringLiteral("refused.csv"));
        QVERIFY(window->saveRefusedButton()->isEnabled());
        QTest::mouseClick(window->saveRefusedButton(), Qt::LeftButton);
        const CsvReader::Result back = CsvReader::readFile(files->toSave);
        QVERIFY2(back.ok(), qPrintable(back.error));
        QCOMPARE(back.separator, QLatin1Char(';'));
        // The header and the two refused rows.
        QCOMPARE(back.records.size(), 3);
        QCOMPARE(back.records.at(0).fields.last(), QStringLiteral("Reason"));
        QCOMPARE(back.records.at(1).fields.first(), QStringLiteral("Crooked Number"));
        // All nine columns come back, including Shelf and Notes, which were ignored in the import,
        // and the empty ISBN keeps its place. The reason follows as a tenth field.
        QCOMPARE(back.records.at(2).fields.mid(0, 9).join(u'|'),
            QStringLiteral("Borrowed Barcode||Otto Other|Quay Press|Essays|2003|%1|B4|taken barcode")
                .arg(QString::fromStdString(taken)));
        QCOMPARE(back.records.at(1).fields.last(), reason(*window, 1));
        // The added Reason column must not be guessed as a field, or choosing the saved file again
        // would import the reasons as data.
        QCOMPARE(
            ImportRows::guessMapping(ImportRows::Kind::Books, back.records.at(0).fields).last(), ImportRows::ignored);

        // The mended file goes in like the first.
        files->toRead = files->toSave;
        QTest::mouseClick(window->chooseButton(), Qt::LeftButton);
        // Two rows again, the Reason column being no hindrance. Choosing a file also empties the
        // report, so outcomes of the previous file are not shown against this one.
        QCOMPARE(window->mapping()->rowsInFile(), 2);
        QVERIFY(window->report()->rowCount() == 0);
    }

    void aFileTheReaderRefusesChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("says");
        QTest::addColumn<qint64>("size");  // grown to this with a hole after the bytes; 0: as written
        // The byte E9 opens a three-byte sequence in UTF-8, and the space after it cannot continue
        // one.
        QTest::newRow("Latin-1") << QByteArray("Title;Author\r\nCaf\xE9 Stories;Ren\xE9\r\n") << QStringLiteral("UTF-8")
                                 << qint64(0);
        QTest::newRow("100 MB") << QByteArray("Title\r\nA\r\n") << QStringLiteral("larger than")
                                << qint64(100) * 1024 * 1024;
        // The length is given because the bytes contain zeros; without it the array would end at
        // the first one, after four bytes.
        QTest::newRow("binary") << QByteArray("PK\x03\x04\0\0\x14\0", 8) << QStringLiteral("not") << qint64(0);
        // 300 repeats and a last field make 301 columns; the message has to name the limit of 256.
        QTest::newRow("too many columns") << QByteArray("a,").repeated(300) + "a\r\n"
                                          << QStringLiteral("256") << qint64(0);
        // Well-formed CSV, refused because no row follows the header.
        QTest::newRow("header only") << QByteArray("Title,ISBN\r\n") << QStringLiteral("header") << qint64(0);
        QTest::newRow("unclosed quote") << QByteArray("Title\r\n\"Open\r\n") << QStringLiteral("never closed")
                                        << qint64(0);
    }

    void aFileTheReaderRefusesChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        QFETCH(qint64, size);
        Journey trip(journey::laptop);
        ChosenFiles* files = nullptr;
        ImportWindow* window = openImport(trip, QStringLiteral("Books"), QStringLiteral("/admin/books"), &files);
        QVERIFY(window);
        const QString good = m_dir.filePath(QStringLiteral("good.csv"));
        writeFile(good, "Title\r\nA Good Row\r\n");
        // A good file is opened first, so that there is something the refused one could wrongly
        // replace.
        QVERIFY(window->openFile(good));
        const ImportMappingModel* shown = window->mapping();

        const QString bad = m_dir.filePath(QStringLiteral("bad.csv"));
        writeFile(bad, bytes);
        if (size > 0)
            QVERIFY(QFile::resize(bad, size));
        files->toRead = bad;
        QTest::mouseClick(window->chooseButton(), Qt::LeftButton);
        QVERIFY(window->messageLabel()->isVisible());
        QVERIFY2(window->messageLabel()->text().contains(says), qPrintable(window->messageLabel()->text()));
        QCOMPARE(window->messageLabel()->property("problem").toBool(), true);
        // Compares the pointers: the model must be the same object as before, not a new one with
        // equal contents.
        QCOMPARE(window->mapping(), shown);
        QCOMPARE(window->mapping()->rowsInFile(), 1);
        QVERIFY(window->dryRunButton()->isEnabled());
    }

    void readersImportedOnceEach()
    {
        Journey trip(journey::laptop);
        const std::string token = trip.adminToken();
        const sbtest::Reply readers = trip.api().get("/api/admin/users?page=1&limit=5", token);
        // Belongs to a reader already in the library, so the last row of the file asks for a card
        // that is taken.
        const std::string takenCard = readers.body["data"]["data"][0]["card"];
        const QString file = m_dir.filePath(QStringLiteral("patrons.csv"));
        writeFile(file,
            "Full name,E-mail,Postal address,Card number\n"
            "Nora Newcomer,nora.import@example.org,\"1 Quay Street\nHarbour Town\",IMP-100\n"
            "Rita Again,"
                + QByteArray::fromStdString(sbtest::readerEmail)
                + ",2 Old Road,\n"
                  "No Mail,not-an-address,3 Road,\n"
                  "Card Thief,thief.import@example.org,4 Road,"
                + QByteArray::fromStdString(takenCard) + "\n");
        ChosenFiles* files = nullptr;
        ImportWindow* window = openImport(trip, QStringLiteral("Users"), QStringLiteral("/admin/users"), &files);
        QVERIFY(window);
        QCOMPARE(window->kind(), ImportRows::Kind::Users);
        files->toRead = file;
        QTest::mouseClick(window->chooseButton(), Qt::LeftButton);
        // The data of each box is the number of its field. The file's columns stand in the order
        // of the fields, so column c must be guessed as field c, for example "Postal address" as
        // field 2.
        for (int c = 0; c < 4; ++c)
            QVERIFY2(window->fieldBox(c)->currentData().toInt() == c, qPrintable(window->fieldBox(c)->currentText()));

        QVERIFY(runWith(window, window->dryRunButton()));
        QCOMPARE(reportLines(*window),
            (QStringList{QStringLiteral("2 Would create"), QStringLiteral("4 Would reuse"), QStringLiteral("5 Refused"),
                QStringLiteral("6 Refused")}));
        QCOMPARE(
            trip.api().get("/api/admin/users/search/Nora%20Newcomer", token).body["data"]["total_records"].get<int>(),
            0);

        QVERIFY(runWith(window, window->importButton()));
        QVERIFY2(window->summaryLabel()->text().contains(QStringLiteral("1 created, 1 reused, 2 refused")),
            qPrintable(window->summaryLabel()->text()));
        const sbtest::Reply nora = trip.api().get("/api/admin/users/search/Nora%20Newcomer", token);
        QCOMPARE(nora.body["data"]["total_records"].get<int>(), 1);
        QCOMPARE(nora.body["data"]["data"][0]["card"].get<std::string>(), std::string("IMP-100"));
        // The line break inside the quoted address must reach the library unchanged.
        QCOMPARE(
            nora.body["data"]["data"][0]["address"].get<std::string>(), std::string("1 Quay Street\nHarbour Town"));

        QVERIFY(runWith(window, window->importButton()));
        // Nora, created by the run before, now joins Rita among the reused.
        QVERIFY2(window->summaryLabel()->text().contains(QStringLiteral("0 created, 2 reused, 2 refused")),
            qPrintable(window->summaryLabel()->text()));

        files->toSave = m_dir.filePath(QStringLiteral("refused-patrons.csv"));
        QTest::mouseClick(window->saveRefusedButton(), Qt::LeftButton);
        const CsvReader::Result back = CsvReader::readFile(files->toSave);
        QVERIFY2(back.ok(), qPrintable(back.error));
        QCOMPARE(back.records.size(), 3);
        QCOMPARE(back.records.at(1).fields.mid(0, 2),
            (QStringList{QStringLiteral("No Mail"), QStringLiteral("not-an-address")}));
        QCOMPARE(back.records.at(2).fields.at(3), QString::fromStdString(takenCard));
        // The file has four columns, 0 to 3, so field 4 is the added reason.
        QVERIFY(!back.records.at(2).fields.at(4).isEmpty());
    }

    // The session ends (signed out elsewhere) after the first of two batches: the window
    // says so with what was done, the main window asks to sign in, and nothing of the
    // second batch is written.
    void sessionEndedBetweenBatches()
    {
        Journey trip(journey::laptop);
        QByteArray bytes = "Title\n";
        // 20 rows more than a batch holds: with 500 to a batch, rows 1 to 500 go in the first and
        // 501 to 520 in the second.
        for (int i = 1; i <= ImportRows::batchSize + 20; ++i)
            bytes += "Session Bulk " + QByteArray::number(i) + "\n";
        const QString file = m_dir.filePath(QStringLiteral("bulk.csv"));
        writeFile(file, bytes);
        ChosenFiles* files = nullptr;
        ImportWindow* window = openImport(trip, QStringLiteral("Books"), QStringLiteral("/admin/books"), &files);
        QVERIFY(window);
        QVERIFY(window->openFile(file));
        // The token the application stored at sign-in is the one to end, since the import runs on
        // that session.
        const std::optional<QString> session = awaitTask(SharedKeyValue().getToken());
        QVERIFY(session);
        // Signed out once the first batch is in.
        connect(window->run(), &ImportRun::progressed, this, [&](int done) {
            // The equality picks out the report made after the first batch, so the logout is sent
            // once. It has to reach the library before the second batch does. trip and session are
            // captured by reference and must outlive the run.
            if (done == ImportRows::batchSize)
                trip.api().post("/api/auth/logout", sbtest::Json::object(), session->toStdString());
        });
        QVERIFY(runWith(window, window->importButton()));
        QCOMPARE(window->run()->ending(), ImportRun::Ending::Failed);
        // Failed alone could be any error; this tells the lost session apart from the rest.
        QVERIFY(window->run()->sessionEnded());
        QVERIFY2(window->messageLabel()->text().contains(QStringLiteral("session has ended")),
            qPrintable(window->messageLabel()->text()));
        QVERIFY2(window->summaryLabel()->text().contains(QStringLiteral("stopped after 500 of 520 rows: 500 created")),
            qPrintable(window->summaryLabel()->text()));
        QVERIFY(!window->progressBar()->isVisible());
        // The import window stays open with its summary while the main window goes to the sign-in
        // page.
        QVERIFY(window->isVisible());
        QVERIFY(trip.waitForPath(QStringLiteral("/auth/login")));
        const std::string token = trip.adminToken();
        // Rows 501 and 500 lie on either side of the batch boundary: the first that must be absent
        // and the last that must be present.
        QCOMPARE(
            trip.api().get("/api/books/search/Session%20Bulk%20501", token).body["data"]["total_records"].get<int>(),
            0);
        QCOMPARE(
            trip.api().get("/api/books/search/Session%20Bulk%20500", token).body["data"]["total_records"].get<int>(),
            1);
    }
};

// Supplies a main with the QApplication that widgets need. The .moc file is included after it
// because the Q_OBJECT class is defined in a .cpp file and not in a header.
QTEST_MAIN(ImportJourneysTest)
#include "tst_import_journeys.moc"
