// The program as a user starts it on an X display that announces no session bus:
// once it has gone, nothing it started may still be running.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The processes (other than this test) whose environment names this home folder:
// whatever the client started, however far it detached.
QList<pid_t> processesWithHome(const QString& home)
{
    const QByteArray wanted = "HOME=" + QFile::encodeName(home);
    QList<pid_t> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid || pid == getpid())
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        if (environ.readAll().split('\0').contains(wanted))
            found.append(pid);
    }
    return found;
}

}  // namespace

class NoSessionBusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clientLeavesNoHelperRunning()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (ctest runs this under xvfb-run)");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("run")));
        QFile::setPermissions(
            home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));

        QProcess client;
        client.setProcessEnvironment(env);
        client.setProgram(QStringLiteral(SILVERBROOK_CLIENT));
        client.start();
        QVERIFY(client.waitForStarted());
        // Long enough for the window to come up and ask for the accessibility bus.
        QTest::qWait(4000);
        QCOMPARE(client.state(), QProcess::Running);
        client.terminate();
        QVERIFY(client.waitForFinished(10000));
        QTest::qWait(500);

        const QList<pid_t> left = processesWithHome(home.path());
        for (pid_t pid : left)
            ::kill(pid, SIGTERM);  // started on behalf of this test's client
        QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("%1 process(es) still running").arg(left.size())));
    }
};

QTEST_GUILESS_MAIN(NoSessionBusTest)
#include "tst_no_session_bus.moc"
