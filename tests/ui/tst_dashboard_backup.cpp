// The Dashboard's "Download backup…" in the real window against the scriptable fake
// service: offered to a signed-in administrator of a library that offers it only, its
// progress and Cancel, and a session ended or a connection cut on the way leaving no file.
#include "app_under_test.h"
#include "database/shared_key_value.h"
#include "fake_server.h"
#include "screen_test.h"
#include "ui/pages/admin/dashboard/backup_bar.h"
#include "ui/pages/admin/dashboard/backup_file_question.h"
#include "ui/pages/admin/dashboard/dashboard.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Both optional features switched on. The row "a library without backup" drops only the "backup"
// key, so that key alone decides between its outcome and the administrator's.
const QByteArray withBackup = R"({"data":{"circulation":1,"backup":1}})";

// Answers the question where to save with `path`.
class AnsweringQuestion : public BackupFileQuestion {
public:
    explicit AnsweringQuestion(QString path)
        : m_path(std::move(path))
    {
    }
    // Calls `then` before returning, so there is no dialog to wait for: once the click on the
    // button is over, the suggested name is in `asked` and the path is already handed on.
    void ask(QWidget*, const QString& suggested, std::function<void(QString)> then) override
    {
        asked = suggested;
        then(m_path);
    }
    QString asked;

private:
    QString m_path;
};

// Puts the token and the user in the shared store and waits for both, so it has to run before
// openApp for the window to start signed in. "admin" gets role id 1, any other role id 2.
void signInAs(const QString& role)
{
    User person;
    person.id = 1;
    person.name = QStringLiteral("Ada Admin");
    person.email = QStringLiteral("ada@example.org");
    person.role = Role{.id = role == QLatin1String("admin") ? 1 : 2, .name = role};
    awaitTask(SharedKeyValue().setToken(QStringLiteral("a-token")));
    awaitTask(SharedKeyValue().setUser(person));
}

// The body is not real gzip, just `size` times the letter x. The tests look at how many bytes
// arrive, not at what is in them.
ScriptedReply archive(int size)
{
    ScriptedReply reply;
    reply.contentType = "application/gzip";
    reply.body = QByteArray(size, 'x');
    return reply;
}

}  // namespace

class TestDashboardBackup : public uitest::ScreenTest {
    Q_OBJECT

    // The Dashboard with the backup answered by `backup`, once the button shows.
    BackupBar* openDashboard(const ScriptedReply& backup)
    {
        // The sign-in and the service's answers are in place before the window opens, because the
        // window may ask for them as soon as it starts.
        signInAs(QStringLiteral("admin"));
        server->setCapabilities(ScriptedReply::json(200, withBackup));
        // `backup` is captured by value: the responder still answers when the button is clicked,
        // long after this call and the caller's temporary reply are gone. Any other path gets an
        // empty object.
        server->setResponder([backup](const RecordedRequest& request) {
            return request.path == "/api/admin/backup" ? backup : ScriptedReply::json(200, "{}");
        });
        app = uitest::openApp(*server, QStringLiteral("/admin/dashboard"));
        if (!app)
            return nullptr;
        Dashboard* dashboard = nullptr;
        // The assignment inside the condition is meant: it polls until the current page is a
        // Dashboard, and leaves `dashboard` null when the wait runs out.
        if (!QTest::qWaitFor([&] { return (dashboard = uitest::currentInner<Dashboard>(*app)); }))
            return nullptr;
        BackupBar* bar = dashboard->backup();
        return QTest::qWaitFor([&] { return bar->button()->isVisible(); }) ? bar : nullptr;
    }

    // Presses the button with the answer `path`; false when the download did not end.
    static bool download(BackupBar* bar, const QString& path, std::function<void()> meanwhile = {})
    {
        // The bar takes ownership of the question, so a plain pointer is kept to read the
        // suggested name after the click.
        auto question = std::make_unique<AnsweringQuestion>(path);
        AnsweringQuestion* asked = question.get();
        bar->setQuestion(std::move(question));
        bool ended = false;
        // Connected before the click, so that a download that ends at once is noticed too.
        QObject::connect(bar, &BackupBar::finished, bar, [&] { ended = true; });
        QTest::mouseClick(bar->button(), Qt::LeftButton);
        if (!asked->asked.endsWith(
                QStringLiteral("silverbrook-backup-%1.tar.gz").arg(QDate::currentDate().toString(Qt::ISODate))))
            return false;
        if (meanwhile)
            meanwhile();
        // Ended means three things together: the signal came, the bar no longer runs, and the
        // button is back in place of the progress. Failed and cancelled downloads count as ended
        // as well; the callers tell them apart by the card's text and the folder.
        return QTest::qWaitFor([&] { return ended; }, 15000) && !bar->isRunning() && bar->button()->isVisible();
    }

    bool cardSays(const QString& part) const
    {
        return QTest::qWaitFor([&] { return uitest::cardTexts(app.get()).join('\n').contains(part); }, 5000);
    }

private Q_SLOTS:
    void offeredToASignedInAdministratorOfALibraryThatOffersIt_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QByteArray>("offered");
        QTest::addColumn<bool>("shown");
        QTest::newRow("an administrator") << QStringLiteral("admin") << withBackup << true;
        QTest::newRow("a library without backup")
            << QStringLiteral("admin") << QByteArray(R"({"data":{"circulation":1}})") << false;
        QTest::newRow("a reader") << QStringLiteral("user") << withBackup << false;
    }
    void offeredToASignedInAdministratorOfALibraryThatOffersIt()
    {
        QFETCH(QString, role);
        QFETCH(QByteArray, offered);
        QFETCH(bool, shown);
        signInAs(role);
        server->setCapabilities(ScriptedReply::json(200, offered));
        server->setDefaultReply(ScriptedReply::json(200, "{}"));
        app = uitest::openApp(*server, QStringLiteral("/admin/dashboard"));
        QVERIFY(app);
        Dashboard* dashboard = nullptr;
        QTRY_VERIFY((dashboard = uitest::currentInner<Dashboard>(*app)));
        // Waits for the library's answer to be asked for, exactly once. Before that a hidden
        // button would prove nothing.
        QTRY_COMPARE(server->capabilityQuestions(), 1);
        // A button that stays hidden gives no event to wait for, so the window gets a moment to
        // show it wrongly.
        QTest::qWait(200);
        QCOMPARE(dashboard->backup()->isVisible(), shown);
        if (shown)
            QVERIFY(dashboard->backup()->button()->toolTip().contains(QLatin1String("silverbrook-server restore")));
    }

    void showsItsProgressAndCancelLeavesNoFile()
    {
        // The service stops after 100 of 400 KiB, which is the 25 % checked below. Its pause of 20
        // s is longer than the 15 s download() waits for the end, so the download has to end
        // through Cancel and not by running on.
        ScriptedReply slow = archive(400 * 1024);
        slow.pauseAfter = 100 * 1024;
        slow.pauseMs = 20000;
        BackupBar* bar = openDashboard(slow);
        QVERIFY(bar);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("backup.tar.gz"));
        // A check that fails in here leaves only the lambda. The test is marked as failed, but
        // download() still goes on to wait for the end.
        QVERIFY(download(bar, path, [&] {
            QTRY_VERIFY2(bar->progressLabel()->text().contains(QLatin1String("(25 %)")),
                qPrintable(bar->progressLabel()->text()));
            QVERIFY(bar->progressBar()->isVisible());
            QCOMPARE(bar->progressBar()->value(), 25);
            QVERIFY(!bar->button()->isVisible());
            QTest::mouseClick(bar->cancelButton(), Qt::LeftButton);
        }));
        QVERIFY2(cardSays(QStringLiteral("The backup download was stopped; no file was saved.")),
            qPrintable(uitest::cardTexts(app.get()).join('\n')));
        // Hidden files are listed too, so a partial file under a dotted name would also be found.
        QVERIFY(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void aWholeArchiveIsSavedAndSaysHowToRestoreIt()
    {
        BackupBar* bar = openDashboard(archive(300 * 1024));
        QVERIFY(bar);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("backup.tar.gz"));
        QVERIFY(download(bar, path));
        QCOMPARE(QFileInfo(path).size(), 300 * 1024);
        QVERIFY(cardSays(QStringLiteral("silverbrook-server restore FILE")));
    }

    void aConnectionCutOnTheWayLeavesNoFile()
    {
        // The connection closes after 120 of the 300 KiB. download() must still return true, since
        // a cut has to finish the bar and not leave it running.
        ScriptedReply cut = archive(300 * 1024);
        cut.truncateAt = 120 * 1024;
        BackupBar* bar = openDashboard(cut);
        QVERIFY(bar);
        QTemporaryDir folder;
        QVERIFY(download(bar, folder.filePath(QStringLiteral("backup.tar.gz"))));
        QVERIFY(cardSays(QStringLiteral("The download was cut off after")));
        QVERIFY(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void aSessionEndedOnTheWayGoesToSignInAndLeavesNoFile()
    {
        BackupBar* bar = openDashboard(ScriptedReply::json(401, R"({"meta":{"message":"Unauthenticated."}})"));
        QVERIFY(bar);
        QTemporaryDir folder;
        // Moving to the sign-in page may destroy the Dashboard and its bar. The QPointer then
        // turns null, where a plain pointer would dangle; for the same reason download(), which
        // reads the bar at its end, is not used here.
        QPointer<BackupBar> watched(bar);
        auto question = std::make_unique<AnsweringQuestion>(folder.filePath(QStringLiteral("backup.tar.gz")));
        bar->setQuestion(std::move(question));
        QTest::mouseClick(bar->button(), Qt::LeftButton);
        QTRY_COMPARE(app->router().currentPath(), QStringLiteral("/auth/login"));
        // Either outcome will do, a bar that is gone or one that has stopped. The folder is looked
        // at only after that, when nothing is writing to it any more.
        QTRY_VERIFY(!watched || !watched->isRunning());
        QVERIFY(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
};

QTEST_MAIN(TestDashboardBackup)
#include "tst_dashboard_backup.moc"
