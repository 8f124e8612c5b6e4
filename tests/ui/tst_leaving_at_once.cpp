// The program asked only for its usage or version, or given an address it refuses,
// leaves as soon as it has answered, with or without a display. Work it started beside making the window may
// still be running then; leaving must wait for it, never crash under it.
#include <QProcess>
#include <QTest>

class LeavingAtOnceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theProgramLeavesWithItsOwnAnswer_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");  // on standard output (0) or error (otherwise)
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0 << QStringLiteral("silverbrook");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0
                                << QStringLiteral("Usage: silverbrook [options]");
        QTest::newRow("a refused address")
            << QStringList{QStringLiteral("--server"), QStringLiteral("library")} << 2 << QStringLiteral("--server: ");
    }

    void theProgramLeavesWithItsOwnAnswer()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        // As on a terminal without a display: none of these needs one.
        QProcessEnvironment terminal = QProcessEnvironment::systemEnvironment();
        for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            terminal.remove(QString::fromLatin1(display));
        // The race is decided anew on every start: a few starts make a lost one show.
        for (int run = 0; run < 8; ++run) {
            QProcess program;
            program.setProcessEnvironment(terminal);
            program.start(QStringLiteral(SILVERBROOK_CLIENT), arguments);
            QVERIFY(program.waitForFinished(30000));
            const QByteArray error = program.readAllStandardError();
            QVERIFY2(program.exitStatus() == QProcess::NormalExit,
                qPrintable(QStringLiteral("run %1 crashed: %2").arg(run).arg(QString::fromLocal8Bit(error))));
            QCOMPARE(program.exitCode(), exitCode);
            const QByteArray text = exitCode == 0 ? program.readAllStandardOutput() : error;
            QVERIFY2(QString::fromLocal8Bit(text).contains(said), text.constData());
        }
    }
};

QTEST_GUILESS_MAIN(LeavingAtOnceTest)
#include "tst_leaving_at_once.moc"
