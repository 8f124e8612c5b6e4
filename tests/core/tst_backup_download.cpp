// The library's backup saved to a file against the scriptable fake service: the
// archive goes whole to its file however far past the reply cap and the request
// deadline, and every way it can fail leaves the file as it was, with words for why.
#include "core/repositories/admin_backup_service.h"
#include "fake_server.h"
#include "session_fixture.h"
#include "task_helpers.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// The fixed seed yields the same bytes on every run, so a failure can be repeated. Values cover 0
// to 255, zero bytes and line ends included, so treating the archive as text would show.
QByteArray archiveBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(43);
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

ScriptedReply archiveReply(const QByteArray& body)
{
    ScriptedReply reply;
    reply.contentType = "application/gzip";
    reply.body = body;
    return reply;
}

// A file that cannot be opened gives the same empty result as an empty one; a test that must tell
// them apart checks that the file exists or lists the folder.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Each test starts its own fake service and, where a file is saved, its own temporary folder, so
// no reply or file passes from one test to the next.
class TestBackupDownload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() before each test function and again before each data row.
    void init() { useEmptySessionStore(); }

    void theWholeArchiveIsSavedPastTheReplyCapAndTheDeadline()
    {
        FakeServer server;
        const QByteArray archive = archiveBytes(600 * 1024);
        ScriptedReply reply = archiveReply(archive);
        reply.pauseAfter = 200 * 1024;  // longer than the deadline, shorter than the receive time-out
        reply.pauseMs = 1200;
        server.enqueue(reply);
        ServiceSettings settings = server.settings();
        // The 600 KiB archive is more than nine times this cap, and the 1200 ms pause alone
        // outlasts the 500 ms deadline. Saving succeeds only if neither limit is applied to it,
        // while the 5 s receive time-out still leaves room for the pause.
        settings.maxReplyBytes = 64 * 1024;
        settings.requestDeadline = 500ms;
        settings.receiveTimeout = 5s;
        QTemporaryDir folder;
        const QString path = folder.filePath(AdminBackupService::fileNameFor(QDate(2027, 1, 3)));
        // Month and day are padded to two digits, so 3 January becomes 01-03 and the names sort by
        // date.
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("silverbrook-backup-2027-01-03.tar.gz"));
        auto control = std::make_shared<DownloadControl>();
        qint64 lastSeen = 0;
        qint64 announced = 0;
        // Each report overwrites the one before, so only the final values are checked below. The
        // captured locals must outlive the download, which they do because it is awaited in this
        // function.
        control->progressed = [&](qint64 received, qint64 total) {
            lastSeen = received;
            announced = total;
        };
        const std::optional<qint64> saved = awaitTask(AdminBackupService(settings).saveTo(path, control));
        QCOMPARE(saved, std::optional<qint64>(archive.size()));
        QCOMPARE(lastSeen, qint64(archive.size()));
        QCOMPARE(announced, qint64(archive.size()));
        QVERIFY(contentOf(path) == archive);
        // Only the bits of group and others are tested; the mask leaves out the owner's, which may
        // differ between systems.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(path) & others, QFile::Permissions());  // it holds every account
        QCOMPARE(server.lastRequest().path, QByteArray("/api/admin/backup"));
        // Hidden files are counted too, so a temporary file left beside the archive would make
        // this 2.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // Each row pairs a reply with the words expected at the start or the end of the failure's
    // text. Rows whose message goes on with a changing part, such as the amount received, give
    // only the fixed part.
    void aFailedDownloadLeavesTheFileAsItWas_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("said");
        const QByteArray archive = archiveBytes(300 * 1024);
        // The reply stops after 100 KiB of a 300 KiB body, so a good status and content type are
        // not enough to count as success.
        ScriptedReply cut = archiveReply(archive);
        cut.truncateAt = 100 * 1024;
        QTest::newRow("cut off") << cut << QStringLiteral("The download was cut off after");
        // The 3 s pause exceeds the 1 s receive time-out set in the test body, and that second is
        // the one named in the message; change the two together.
        ScriptedReply stalled = archiveReply(archive);
        stalled.pauseAfter = 1000;
        stalled.pauseMs = 3000;
        QTest::newRow("stalled") << stalled << QStringLiteral("The download stalled: no data came for 1 s");
        QTest::newRow("a reader") << ScriptedReply::json(403, R"({"meta":{"message":"Administrators only."}})")
                                  << QStringLiteral("Only an administrator may download the library's backup.");
        // With a 409 the service's own words come first and the pointer to the README is added;
        // the next row has an empty body and gets the program's full sentence instead.
        QTest::newRow("PostgreSQL, in the service's words")
            << ScriptedReply::json(409, R"({"meta":{"message":"Backed up with pg_dump on the database server."}})")
            << QStringLiteral("Backed up with pg_dump on the database server. See the server's README.");
        QTest::newRow("PostgreSQL, without words")
            << ScriptedReply::json(409, "")
            << QStringLiteral(
                   "This library keeps its data in PostgreSQL: back it up with pg_dump, see the server's README.");
        // The service's message has no final full stop, yet the expected sentence ends with one,
        // so the program adds it.
        QTest::newRow("the service failed")
            << ScriptedReply::json(500, R"({"meta":{"message":"The backup could not be made: disk full"}})")
            << QStringLiteral("The library refused the backup: The backup could not be made: disk full.");
        QTest::newRow("connection dropped") << ScriptedReply::dropped() << QStringLiteral("No file was saved.");
        // A 200 status alone does not make an archive: the content type is checked as well, and
        // the message names the one that came.
        QTest::newRow("not an archive") << ScriptedReply::json(200, R"({"data":null})")
                                        << QStringLiteral("The library answered with something other than a backup "
                                                          "archive (application/json).");
    }
    void aFailedDownloadLeavesTheFileAsItWas()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, said);
        FakeServer server;
        server.setDefaultReply(reply);  // a request Qt sends again gets the same
        ServiceSettings settings = server.settings();
        settings.receiveTimeout = 1s;
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("backup.tar.gz"));
        {
            // The inner block closes the file, and so flushes it, before the download starts. Its
            // old content is what the test guards: a download that emptied the target at the start
            // would lose it on failure.
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("last week's backup");
        }
        const QString failure
            = failureText(AdminBackupService(settings).saveTo(path, std::make_shared<DownloadControl>()));
        QVERIFY2(failure.startsWith(said) || failure.endsWith(said), qPrintable(failure));
        QCOMPARE(contentOf(path), QByteArray("last week's backup"));
        // The exact listing also catches a partial file left under another name, which the content
        // check above would miss.
        QCOMPARE(
            QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("backup.tar.gz")});
    }

    void aServiceThatIsDownIsSaid()
    {
        quint16 closedPort = 0;
        {
            // The port was really in use a moment ago, so the number is valid, and the server is
            // destroyed at the end of the block. Nothing listens there afterwards and the
            // connection is refused.
            FakeServer gone;
            closedPort = gone.port();
        }
        ServiceSettings settings;
        settings.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(closedPort));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("backup.tar.gz"));
        const QString failure
            = failureText(AdminBackupService(settings).saveTo(path, std::make_shared<DownloadControl>()));
        QVERIFY2(failure.startsWith(QLatin1String("The library could not be reached")), qPrintable(failure));
        // Checked by existence because contentOf() would return the same empty bytes for a missing
        // file and for an empty one.
        QVERIFY(!QFile::exists(path));
    }

    void aPlaceThatCannotBeWrittenIsSaidBeforeAnythingIsAsked()
    {
        FakeServer server;
        QTemporaryDir folder;
        // The parent folder does not exist, so the target cannot be created there.
        const QString path = folder.filePath(QStringLiteral("no-such-folder/backup.tar.gz"));
        const QString failure
            = failureText(AdminBackupService(server.settings()).saveTo(path, std::make_shared<DownloadControl>()));
        QVERIFY2(failure.startsWith(QLatin1String("The backup cannot be saved as")), qPrintable(failure));
        // No request at all shows that the target is tried first; otherwise the service would
        // prepare an archive that has nowhere to go.
        QCOMPARE(server.requestCount(), 0);
    }

    // A full disk: the download stops at the first piece the sink refuses, and says so.
    void aFullDiskStopsTheDownload()
    {
        FakeServer server;
        ScriptedReply reply = archiveReply(archiveBytes(4 * 1024 * 1024));
        server.enqueue(reply);
        // On Linux each write to this device fails as if the disk were full. Unbuffered matters:
        // with QFile's buffer a write could seem to succeed and the error come only at a later
        // flush.
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QSKIP("no /dev/full here");
        try {
            // Calls download() directly because it takes an open device as its sink, whereas
            // saveTo() takes a path and looks after the file itself.
            awaitTask(Services(server.settings())
                          .download(QStringLiteral("/admin/backup"), full, std::make_shared<DownloadControl>()));
            QFAIL("a download into a full disk succeeded");
        } catch (const FailedRequest& failure) {
            QVERIFY2(failure.description.startsWith(QLatin1String("The file could not be written")),
                qPrintable(failure.description));
        }
    }

    void aSessionTheServiceEndedLeavesNoFile()
    {
        FakeServer server;
        server.enqueue(ScriptedReply::json(401, R"({"meta":{"message":"Unauthenticated."}})"));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("backup.tar.gz"));
        // A 401 arrives as its own exception type rather than as a text for the user, so the type
        // is what is checked. No earlier file exists here, so the folder must end up empty.
        QVERIFY_THROWS_EXCEPTION(SessionEndedError,
            awaitTask(AdminBackupService(server.settings()).saveTo(path, std::make_shared<DownloadControl>())));
        QVERIFY(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
};

// Runs with a QCoreApplication: the network code gets its event loop, and no display is needed.
// The moc include below is required because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestBackupDownload)
#include "tst_backup_download.moc"
