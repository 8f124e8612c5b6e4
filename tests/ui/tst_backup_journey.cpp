// The library's backup against the real service, as an administrator takes it: from
// the Dashboard to a file that is the service's own archive (its manifest first, the
// database and the covers listed, every checksum right), which the service's
// `restore` takes into an empty folder; a reader is offered none of it.
#include "journey.h"
#include "routes/router.h"
#include "ui/pages/admin/dashboard/backup_bar.h"
#include "ui/pages/admin/dashboard/backup_file_question.h"
#include "ui/pages/admin/dashboard/dashboard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using journey::Journey;

namespace {

class AnsweringQuestion : public BackupFileQuestion {
public:
    explicit AnsweringQuestion(QString path)
        : m_path(std::move(path))
    {
    }
    void ask(QWidget*, const QString&, std::function<void(QString)> then) override { then(m_path); }

private:
    QString m_path;
};

// Runs tar with `arguments`; its output, or nothing when it failed.
std::optional<QByteArray> tar(const QStringList& arguments)
{
    QProcess run;
    run.start(QStringLiteral("tar"), arguments);
    if (!run.waitForFinished(60000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return std::nullopt;
    return run.readAllStandardOutput();
}

QByteArray sha256Of(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result().toHex() : QByteArray();
}

}  // namespace

class TestBackupJourney : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void anAdministratorDownloadsWhatTheServiceRestores();
};

void TestBackupJourney::anAdministratorDownloadsWhatTheServiceRestores()
{
    Journey trip;
    const sbtest::Api api = trip.api();
    const sbtest::Reply made = api.postForm("/api/admin/books",
        {{"title", "Kept Safe", "", ""}, {"description", "A book with a cover.", "", ""},
            {"published_at", "2020-01-01", "", ""}, {"quantity", "1", "", ""},
            {"thumbnail", sbtest::tinyPng(), "c.png", "application/octet-stream"}},
        trip.adminToken());
    QVERIFY2(made.status == 201, made.raw.c_str());

    // A reader reaches no Dashboard and is offered no backup.
    QVERIFY(trip.signInAsReader());
    trip.app().router().navigateTo(QStringLiteral("/admin/dashboard"));
    QTest::qWait(500);
    for (BackupBar* bar : trip.app().findChildren<BackupBar*>())
        QVERIFY(!bar->isVisible());
    QVERIFY(trip.signOut());

    QVERIFY(trip.signInAsAdmin());
    QVERIFY(trip.clickSidebar(QStringLiteral("Dashboard")));
    QVERIFY(trip.waitForPath(QStringLiteral("/admin/dashboard")));
    auto* dashboard = qobject_cast<Dashboard*>(trip.screen());
    QVERIFY(dashboard);
    BackupBar* bar = dashboard->backup();
    QTRY_VERIFY_WITH_TIMEOUT(bar->button()->isVisible(), 10000);

    QTemporaryDir files;
    const QString archive = files.filePath(QStringLiteral("library.tar.gz"));
    bar->setQuestion(std::make_unique<AnsweringQuestion>(archive));
    bool ended = false;
    connect(bar, &BackupBar::finished, this, [&] { ended = true; });
    QTest::mouseClick(bar->button(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(ended, 60000);
    QVERIFY(trip.waitForCard(QStringLiteral("silverbrook-server restore FILE")));

    // The service's own archive: its manifest first, then what it lists, each file whole.
    const std::optional<QByteArray> listing = tar({QStringLiteral("-tzf"), archive});
    QVERIFY(listing);
    const QList<QByteArray> names = listing->trimmed().split('\n');
    QCOMPARE(names.first(), QByteArray("manifest.json"));
    const QString unpacked = files.filePath(QStringLiteral("unpacked"));
    QVERIFY(QDir().mkpath(unpacked));
    QVERIFY(tar({QStringLiteral("-xzf"), archive, QStringLiteral("-C"), unpacked}));
    QFile manifestFile(QDir(unpacked).filePath(QStringLiteral("manifest.json")));
    QVERIFY(manifestFile.open(QIODevice::ReadOnly));
    const QJsonObject manifest = QJsonDocument::fromJson(manifestFile.readAll()).object();
    QCOMPARE(manifest.value(QStringLiteral("format")).toString(), QStringLiteral("silverbrook-backup"));
    const QJsonArray listed = manifest.value(QStringLiteral("files")).toArray();
    QStringList paths;
    for (const QJsonValue& entry : listed) {
        const QString path = entry[QStringLiteral("path")].toString();
        paths.append(path);
        const QString file = QDir(unpacked).filePath(path);
        QCOMPARE(QFileInfo(file).size(), qint64(entry[QStringLiteral("size")].toDouble()));
        QCOMPARE(sha256Of(file), entry[QStringLiteral("sha256")].toString().toLatin1());
    }
    QVERIFY(paths.contains(QStringLiteral("library.sqlite3")));
    QVERIFY(std::any_of(paths.cbegin(), paths.cend(), [](const QString& p) { return p.startsWith("covers/"); }));
    QCOMPARE(names.size(), listed.size() + 1);  // nothing unlisted

    // The service restores it into an empty folder.
    const auto [status, output] = sbtest::runServerToEnd(
        {"restore", archive.toStdString(), "--data", files.filePath("restored").toStdString()});
    QVERIFY2(status == 0, output.c_str());
    QVERIFY(QFile::exists(files.filePath(QStringLiteral("restored/library.sqlite3"))));
}

QTEST_MAIN(TestBackupJourney)
#include "tst_backup_journey.moc"
