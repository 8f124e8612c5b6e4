// The label window of the Books list against the real library service: the copies a search or a
// barcode range picks come page by page and go on the sheet, read back from the PDF by zbarimg.
#include "session_fixture.h"
#include "test_support.h"
#include "ui/pages/admin/books/label_copies_window.h"
#include "ui/print/copy_labels.h"
#include "ui/print/page_run.h"
#include "ui/print/print_job_dialog.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Upper limit in milliseconds for what waits on the real service. The waiting macros return as
// soon as their condition holds, so a passing test does not spend it.
constexpr int slow = 20000;

// Runs a tool to its end and hands back its standard output. The exit code and error output are
// not looked at: a tool that fails gives little or no text, and the caller's comparison then shows
// the loss. A tool that cannot be started ends in qFatal too, because waitForFinished returns
// false for it. QVERIFY is no help here, as it returns without a value.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        qFatal("%s did not finish", qPrintable(program));
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

// One server process and one set of books, made in initTestCase, serve all the tests. A new book
// or copy whose title or barcode falls into a pick used below changes the expected lists and
// counts there.
class LabelCopiesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<sbtest::ServerProcess> m_server;
    // The administrator's token from initTestCase. newBook sends it with its own requests, and the
    // shared session store gets the same one for the windows under test.
    std::string m_token;
    QTemporaryDir m_dir;

    // Makes a book over the admin API, then adds the listed copies, with true marking a copy lost.
    // A quantity makes the service add copies with barcodes of its own, which is how two books of
    // 700 and no listed copies give 1400 matches. A failed QCOMPARE leaves only this helper, so
    // initTestCase goes on with its next line although the failure is recorded.
    void newBook(const std::string& title, int quantity, const std::vector<std::pair<std::string, bool>>& copies)
    {
        const sbtest::Api api(m_server->port());
        const sbtest::Reply book = api.postForm("/api/admin/books",
            {{"title", title, "", ""}, {"description", "For labels.", "", ""}, {"published_at", "2020-01-01", "", ""},
                {"quantity", std::to_string(quantity), "", ""},
                {"thumbnail", sbtest::tinyPng(), "c.png", "application/octet-stream"}},
            m_token);
        QCOMPARE(book.status, 201);
        const std::string slug = book.body["data"]["slug"];
        for (const auto& [barcode, lost] : copies) {
            QCOMPARE(api.post("/api/admin/books/" + slug + "/copies", {{"barcode", barcode}}, m_token).status, 201);
            if (lost)
                QCOMPARE(api.put("/api/admin/copies/" + barcode, {{"status", "lost"}}, m_token).status, 200);
        }
    }

    ServiceSettings settings() const
    {
        ServiceSettings s;
        s.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(m_server->port()));
        return s;
    }

    // The barcodes on the label window's sheet, read from its PDF page by page.
    QStringList barcodesPrinted(PrintJobDialog* dialog)
    {
        // The directory is shared by all data rows. A second sheet picture left from an earlier
        // row would otherwise be read as part of this one.
        for (const QString& old : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(old));
        const QString file = m_dir.filePath(QStringLiteral("labels.pdf"));
        {
            // The inner block ends the page run, and with it the hold on the PDF writer, before
            // pdftoppm opens the file. A QPdfWriter completes its file only when painting has
            // ended.
            PageRun pages(dialog->job().document(), std::make_shared<QPdfWriter>(file), QPointF());
            if (!pages.runToEnd())
                qFatal("the PDF could not be begun");
        }
        const QString prefix = m_dir.filePath(QStringLiteral("sheet"));
        // zbarimg reads pictures, so each PDF page becomes a PNG whose name starts with "sheet".
        // At 300 dots per inch the narrow bars stay distinct.
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-png"), file,
                prefix});
        QStringList read;
        QStringList pictures = QDir(m_dir.path()).entryList({QStringLiteral("sheet*.png")}, QDir::Files, QDir::Name);
        for (const QString& picture : pictures)
            read += run(
                QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), m_dir.filePath(picture)})
                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // With --raw each barcode stands alone on its line, without the name of its symbology in
        // front. The newline after the last one leaves an empty piece, which the split has
        // dropped.
        return read;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<sbtest::ServerProcess>();
        m_token = sbtest::Api(m_server->port()).login(sbtest::adminEmail, sbtest::adminPassword);
        // The store is emptied first and the token put in afterwards; the other way round the
        // windows would find no session.
        useEmptySessionStore();
        awaitTask(SharedKeyValue().setToken(QString::fromStdString(m_token)));
        newBook("Ravenwood Atlas", 0, {{"LB1", false}, {"LB2", false}, {"LB3", true}});
        newBook("Ravenwood Bestiary", 0, {{"LB4", false}, {"lb10", false}, {"LB100", false}});
        newBook("Unrelated Primer", 0, {{"LB5", false}});
        // More copies than one page of the library's answer holds.
        newBook("Bulkwood One", 700, {});
        newBook("Bulkwood Two", 700, {});
    }

    // An empty search marks a row that picks by range. The range row gives its ends in reverse and
    // in mixed case: LB10 to lb2 covers the numbers 2 to 10, so LB2, LB4, LB5 and lb10 are picked,
    // LB1 and LB100 fall outside and LB3 is lost.
    void picksPrintExactlyTheirCopies_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("expected");
        // Oldest copy first, lost ones left off.
        QTest::newRow("search") << "ravenwood"
                                << ""
                                << "" << QStringList{"LB1", "LB2", "LB4", "lb10", "LB100"};
        // In barcode order, numbers as numbers, across books.
        QTest::newRow("range") << ""
                               << "LB10"
                               << "lb2" << QStringList{"LB2", "LB4", "LB5", "lb10"};
    }
    void picksPrintExactlyTheirCopies()
    {
        QFETCH(QString, search);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, expected);
        LabelCopiesWindow window(settings());
        // The window lives on the stack, so closing it must not delete it.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        // Only the range needs its choice button set; the search is used as the window opens.
        if (search.isEmpty()) {
            window.choiceButton(LabelCopiesWindow::Choice::Range)->setChecked(true);
            window.fromField()->setText(from);
            window.toField()->setText(to);
        } else {
            window.searchField()->setText(search);
        }
        window.show();
        QTest::mouseClick(window.printButton(), Qt::LeftButton);
        PrintJobDialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = window.findChild<PrintJobDialog*>()) != nullptr, slow);
        // On paper exactly these (zbarimg reads a page in an order of its own); the sheet's order is
        // the order of the labels given to it.
        QStringList printed = barcodesPrinted(dialog);
        // Sorting both sides removes the order but keeps repeats, so a label printed twice fails
        // as surely as a missing one.
        printed.sort();
        QStringList sorted = expected;
        sorted.sort();
        QCOMPARE(printed, sorted);
        QStringList given;
        for (const LabelItem& label : labelsOfCopies(window.copies()))
            given.append(label.barcode);
        QCOMPARE(given, expected);
        // Once the dialog is open the window has to be ready for another pick.
        QVERIFY(window.printButton()->isEnabled());
        QVERIFY(!window.progressBar()->isVisible());
    }

    void everyPageOfMatchesIsFetched()
    {
        LabelCopiesWindow window(settings());
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.searchField()->setText(QStringLiteral("bulkwood"));
        window.show();
        QTest::mouseClick(window.printButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(window.findChild<PrintJobDialog*>() != nullptr, slow);
        const std::vector<Copy>& copies = window.copies();
        QCOMPARE(int(copies.size()), 1400);
        // A page fetched twice in place of another would still add up to 1400 copies, but with
        // fewer different barcodes.
        QSet<QString> barcodes;
        for (const Copy& copy : copies)
            barcodes.insert(copy.barcode);
        QCOMPARE(barcodes.size(), 1400);
        // The bar's range is the number of matching copies, not the number of pages fetched.
        QCOMPARE(window.progressBar()->maximum(), 1400);
        QVERIFY(window.findChild<PrintJobDialog*>()->summaryLabel()->text().contains(QStringLiteral("1400")));
    }

    // Each row breaks the pick differently: LB and XY are different letters in front, a range
    // needs both ends, and ZZ1 to ZZ9 is well formed but matches none of the copies made above.
    void refusalsAreSaidAndNothingOpens_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("two ranges") << "LB1"
                                    << "XY9"
                                    << "same letters in front";
        QTest::newRow("one end") << "LB1"
                                 << ""
                                 << "first and the last barcode";
        QTest::newRow("none match") << "ZZ1"
                                    << "ZZ9"
                                    << "No copy matches";
    }
    void refusalsAreSaidAndNothingOpens()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        LabelCopiesWindow window(settings());
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.choiceButton(LabelCopiesWindow::Choice::Range)->setChecked(true);
        window.fromField()->setText(from);
        window.toField()->setText(to);
        window.show();
        QTest::mouseClick(window.printButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(window.messageLabel()->isVisible(), slow);
        QVERIFY2(window.messageLabel()->text().contains(message), qPrintable(window.messageLabel()->text()));
        // Looked at only after the message has appeared, when the refusal is settled; earlier a
        // missing dialog would prove nothing.
        QVERIFY(!window.findChild<PrintJobDialog*>());
        QTRY_VERIFY(window.printButton()->isEnabled());
        QVERIFY(!window.progressBar()->isVisible());
    }

    void cleanupTestCase() { m_server.reset(); }
};

QTEST_MAIN(LabelCopiesTest)
#include "tst_label_copies.moc"
