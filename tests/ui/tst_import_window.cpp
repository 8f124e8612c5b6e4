// The import window against a scripted service: every way a batch can fail is said in
// the window with the rows done before it, never as a success, and no progress bar
// stays up; Cancel lets the batch on its way finish and sends no other; the Books and
// Users lists offer the window only to an administrator of a library that takes imports.
#include "app_under_test.h"
#include "cubit/import/import_run.h"
#include "database/shared_key_value.h"
#include "fake_server.h"
#include "routes/router.h"
#include "session_fixture.h"
#include "ui/pages/admin/import/import_mapping_model.h"
#include "ui/pages/admin/import/import_report_model.h"
#include "ui/pages/admin/import/import_window.h"
#include "ui/pages/admin/list/admin_list_page.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file of `rows` books after its header, lines 2 to rows + 1.
QString bookFile(const QTemporaryDir& dir, int rows)
{
    const QString path = dir.filePath(QStringLiteral("books-%1.csv").arg(rows));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("Title\n");
    for (int i = 1; i <= rows; ++i)
        file.write("Book " + QByteArray::number(i) + "\n");
    return path;
}

// The library's answer to a batch of rows `first` to `last`, each created.
ScriptedReply created(int first, int last, int delayMs = 0)
{
    QByteArray rows;
    for (int line = first; line <= last; ++line)
        rows += (rows.isEmpty() ? "" : ",") + QByteArray(R"({"row":)") + QByteArray::number(line)
            + R"(,"outcome":"created","id":)" + QByteArray::number(line) + "}";
    ScriptedReply reply = ScriptedReply::json(200, R"({"data":{"dry_run":false,"rows":[)" + rows + "]}}");
    reply.delayMs = delayMs;
    return reply;
}

// Presses the button, checks what shows while rows go (`whileRunning`), and waits for the run's end.
void pressAndWait(ImportWindow& window, QPushButton* button, const std::function<void()>& whileRunning = {})
{
    QSignalSpy ended(&window, &ImportWindow::runEnded);
    QTest::mouseClick(button, Qt::LeftButton);
    if (whileRunning)
        whileRunning();
    QVERIFY(ended.count() == 1 || ended.wait(15000));
}

}  // namespace

class ImportWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void failuresAreSaidInTheWindow_data()
    {
        QTest::addColumn<ScriptedReply>("second");
        QTest::addColumn<QString>("says");
        QTest::addColumn<bool>("sessionEnded");
        const auto meta = [](int status, const char* message) {
            return ScriptedReply::json(status, QByteArray(R"({"meta":{"message":")") + message + "\"}}");
        };
        QTest::newRow("session ended") << meta(401, "Unauthenticated.") << QStringLiteral("session has ended") << true;
        QTest::newRow("not an administrator")
            << meta(403, "This is for administrators.") << QStringLiteral("for administrators") << false;
        QTest::newRow("too large") << meta(413, "The request is too large (the library takes at most 6 MiB).")
                                   << QStringLiteral("too large") << false;
        QTest::newRow("server error") << meta(500, "Internal error.") << QStringLiteral("Internal error") << false;
        QTest::newRow("connection dropped") << ScriptedReply::dropped() << QString() << false;
        ScriptedReply late = ScriptedReply::silent();
        QTest::newRow("time-out") << late << QString() << false;
        QTest::newRow("a reply that does not fit")
            << ScriptedReply::json(200, R"({"data":{"rows":[{"row":502,"outcome":"maybe"}]}})") << QString() << false;
        QTest::newRow("a reply for fewer rows than sent")
            << created(502, 510) << QStringLiteral("answered for 9 of the 100 rows") << false;
    }

    // The first batch of 500 goes in; the second fails.
    void failuresAreSaidInTheWindow()
    {
        QFETCH(ScriptedReply, second);
        QFETCH(QString, says);
        QFETCH(bool, sessionEnded);
        FakeServer server;
        server.enqueue(created(2, 501));
        server.enqueue(second);
        ServiceSettings settings = server.settings();
        settings.receiveTimeout = std::chrono::milliseconds(700);
        int sessionEnds = 0;
        settings.onSessionEnded = [&] { ++sessionEnds; };
        int refreshes = 0;
        ImportWindow window(
            {.kind = ImportRows::Kind::Books, .settings = settings, .afterImport = [&] { ++refreshes; }});
        window.show();
        QVERIFY(window.openFile(bookFile(m_dir, 600)));
        pressAndWait(window, window.importButton(), [&] {
            QVERIFY(window.progressBar()->isVisible());
            QVERIFY(window.cancelButton()->isVisible());
            QVERIFY(!window.importButton()->isEnabled());
        });

        QCOMPARE(window.run()->ending(), ImportRun::Ending::Failed);
        QVERIFY(window.messageLabel()->isVisible());
        QVERIFY(!window.messageLabel()->text().trimmed().isEmpty());
        QVERIFY2(window.messageLabel()->text().contains(says), qPrintable(window.messageLabel()->text()));
        QCOMPARE(window.messageLabel()->property("problem").toBool(), true);
        QCOMPARE(window.summaryLabel()->text(),
            QStringLiteral("The import stopped after 500 of 600 rows: 500 created, 0 reused, 0 refused. "
                           "The other 100 rows were not imported."));
        QCOMPARE(sessionEnds, sessionEnded ? 1 : 0);
        QCOMPARE(refreshes, 1);  // the 500 written are shown in the list
        QVERIFY(!window.progressBar()->isVisible());
        QVERIFY(!window.cancelButton()->isVisible());
        QVERIFY(window.importButton()->isEnabled());
        // (Qt sends a request again once when the connection drops before any answer:
        // the library makes nothing twice of a batch sent twice.)
        QVERIFY(server.requestCount() >= 2);
    }

    void aLibraryThatCannotBeReachedIsSaid()
    {
        ServiceSettings settings;
        settings.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:1/api/"));  // nobody listens there
        ImportWindow window({.kind = ImportRows::Kind::Books, .settings = settings});
        window.show();
        QVERIFY(window.openFile(bookFile(m_dir, 3)));
        QVERIFY(window.dryRunButton()->isEnabled());
        pressAndWait(window, window.dryRunButton());
        QCOMPARE(window.run()->ending(), ImportRun::Ending::Failed);
        QVERIFY(!window.messageLabel()->text().trimmed().isEmpty());
        QCOMPARE(window.summaryLabel()->text(), QStringLiteral("The dry run did not get through: no row was checked."));
        QVERIFY(!window.progressBar()->isVisible());
    }

    // Cancel waits for the batch on its way (which the library writes) and sends no other.
    void cancelStopsAfterTheBatchOnItsWay()
    {
        FakeServer server;
        server.enqueue(created(2, 501, 1500));
        server.enqueue(created(502, 1001));
        int refreshes = 0;
        ImportWindow window(
            {.kind = ImportRows::Kind::Books, .settings = server.settings(), .afterImport = [&] { ++refreshes; }});
        window.show();
        QVERIFY(window.openFile(bookFile(m_dir, 1200)));
        pressAndWait(window, window.importButton(), [&] {
            QTRY_COMPARE(server.requestCount(), 1);  // the first batch is on its way
            QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
            QVERIFY(!window.cancelButton()->isEnabled());
            QVERIFY(window.progressBar()->isVisible());
        });
        QCOMPARE(window.run()->ending(), ImportRun::Ending::Cancelled);
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(window.summaryLabel()->text(),
            QStringLiteral("Import stopped after 500 of 1200 rows: 500 created, 0 reused, 0 refused. "
                           "The other 700 rows were not sent."));
        QCOMPARE(window.report()->rowCount(), 500);
        QCOMPARE(refreshes, 1);
        QVERIFY(!window.progressBar()->isVisible());
        QVERIFY(!window.cancelButton()->isVisible());
        // What went out: the rows by their lines, as a dry run or not.
        const Json body = Json::parse(server.lastRequest().body.toStdString());
        QCOMPARE(body["dry_run"].get<bool>(), false);
        QCOMPARE(body["rows"].size(), std::size_t(500));
        QCOMPARE(body["rows"][0].dump(), std::string(R"({"row":2,"title":"Book 1"})"));
        QCOMPARE(server.lastRequest().path, QByteArray("/api/admin/import/books"));
    }

    // Closed while rows are on their way: the window stays, saying it stops, until the
    // library has answered for them, then goes; nothing more is sent.
    void closingWaitsForTheBatchOnItsWay()
    {
        FakeServer server;
        server.enqueue(created(2, 501, 800));
        QPointer<ImportWindow> window
            = new ImportWindow({.kind = ImportRows::Kind::Books, .settings = server.settings()});
        window->show();
        QVERIFY(window->openFile(bookFile(m_dir, 700)));
        QTest::mouseClick(window->importButton(), Qt::LeftButton);
        QTRY_COMPARE(server.requestCount(), 1);
        window->close();
        QVERIFY(window && window->isVisible());
        QVERIFY(!window->cancelButton()->isEnabled());
        QVERIFY(window->messageLabel()->text().startsWith(QStringLiteral("Stopping")));
        QTRY_VERIFY_WITH_TIMEOUT(!window, 10000);
        QCOMPARE(server.requestCount(), 1);
    }

    // Tab walks the field above each column, left to right; the arrow keys change it,
    // and a field chosen for a second column leaves the first.
    void theFieldsAreChosenWithTheKeyboard()
    {
        ImportWindow window({.kind = ImportRows::Kind::Books, .settings = ServiceSettings()});
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QString path = m_dir.filePath(QStringLiteral("keys.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Title,Notes,ISBN\nA,b,978\n");
        file.close();
        QVERIFY(window.openFile(path));
        window.chooseButton()->setFocus();
        for (int presses = 0; presses < 6 && !qobject_cast<QComboBox*>(QApplication::focusWidget()); ++presses)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.fieldBox(0));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.fieldBox(1));
        QCOMPARE(window.fieldBox(1)->currentText(), QStringLiteral("(ignore)"));
        QTest::keyClick(window.fieldBox(1), Qt::Key_Down);  // (ignore) → Title
        QCOMPARE(window.fieldBox(1)->currentText(), QStringLiteral("Title"));
        QCOMPARE(window.mapping()->mapping(), (QList<int>{ImportRows::ignored, 0, 1}));
        QCOMPARE(window.fieldBox(0)->currentText(), QStringLiteral("(ignore)"));
        // Past the last field, Tab goes on to the run's buttons: no trap in the table.
        window.fieldBox(2)->setFocus();
        for (int presses = 0; presses < 6 && QApplication::focusWidget() != window.dryRunButton(); ++presses)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.dryRunButton());
        QVERIFY(!window.fieldBox(0)->accessibleName().isEmpty());
        QVERIFY(window.fieldBox(0)->accessibleName().contains(QStringLiteral("Title")));
    }

    // The preview's headers are drawn as the data tables' are, from the application's
    // sheet: the header colour, not the style's button-coloured sections.
    void thePreviewHeadersLookLikeTheDataTables()
    {
        Theme::applyDark(*qApp);
        ImportWindow window({.kind = ImportRows::Kind::Books, .settings = ServiceSettings()});
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString path = m_dir.filePath(QStringLiteral("look.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Title,Notes\nA,b\n");
        file.close();
        QVERIFY(window.openFile(path));
        QTest::qWait(50);
        QHeaderView* top = window.mappingTable()->horizontalHeader();
        QHeaderView* side = window.mappingTable()->verticalHeader();
        // Inside a section, clear of its centred title.
        const QImage across = top->grab().toImage();
        const int x = top->sectionViewportPosition(0) + top->sectionSize(0) - 4;
        QCOMPARE(QColor(across.pixel(x, 3)), Theme::color::of(Theme::color::tableHeader));
        const QImage down = side->grab().toImage();
        QCOMPARE(
            QColor(down.pixel(2, side->sectionViewportPosition(1) + 2)), Theme::color::of(Theme::color::tableHeader));
    }

    void theListsOfferImportWhereItCanBeUsed_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("offered");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("shown");
        const QByteArray imports = R"({"data":{"circulation":1,"import":1}})";
        const QByteArray without = R"({"data":{"circulation":1}})";
        QTest::newRow("books") << QStringLiteral("/admin/books") << imports << QStringLiteral("admin") << true;
        QTest::newRow("users") << QStringLiteral("/admin/users") << imports << QStringLiteral("admin") << true;
        QTest::newRow("authors") << QStringLiteral("/admin/authors") << imports << QStringLiteral("admin") << false;
        QTest::newRow("a library without imports")
            << QStringLiteral("/admin/books") << without << QStringLiteral("admin") << false;
        QTest::newRow("a reader") << QStringLiteral("/admin/books") << imports << QStringLiteral("user") << false;
    }

    void theListsOfferImportWhereItCanBeUsed()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, offered);
        QFETCH(QString, role);
        QFETCH(bool, shown);
        useEmptySessionStore();
        User person;
        person.id = 1;
        person.name = QStringLiteral("Ada Admin");
        person.email = QStringLiteral("ada@example.org");
        person.role = Role{.id = role == QLatin1String("admin") ? 1 : 2, .name = role};
        awaitTask(SharedKeyValue().setToken(QStringLiteral("a-token")));
        awaitTask(SharedKeyValue().setUser(person));
        FakeServer server;
        server.setCapabilities(ScriptedReply::json(200, offered));
        server.setResponder([](const RecordedRequest&) {
            return ScriptedReply::json(
                200, R"({"data":{"current_page":1,"total_page":1,"total_records":0,"data":[]}})");
        });
        std::unique_ptr<MyApp> app = uitest::openApp(server, path);
        QVERIFY(app);
        AdminListPage* page = nullptr;
        QTRY_VERIFY((page = uitest::currentInner<AdminListPage>(*app)));
        QTRY_VERIFY(server.capabilityQuestions() == 1);
        QTest::qWait(200);
        QCOMPARE(page->importButton() && page->importButton()->isVisible(), shown);
        if (!shown)
            return;
        QTest::mouseClick(page->importButton(), Qt::LeftButton);
        QVERIFY(page->importWindow() && page->importWindow()->isVisible());
        QCOMPARE(page->importWindow()->kind(),
            path.endsWith(QLatin1String("users")) ? ImportRows::Kind::Users : ImportRows::Kind::Books);
        // The window is beside the main window, which stays usable.
        QVERIFY(!page->importWindow()->isModal());
        page->importWindow()->close();
        app.reset();
    }
};

QTEST_MAIN(ImportWindowTest)
#include "tst_import_window.moc"
