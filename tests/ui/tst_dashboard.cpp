// The administration's dashboard against the scriptable fake service: what one
// stats reply shows, that its rows open their records, that a failure says so and
// can be tried again, and that the chart is drawn by its module or, when the module
// cannot be loaded, by the program itself with the same weeks.
#include "app_under_test.h"
#include "fake_server.h"
#include "routes/router.h"
#include "screen_test.h"
#include "ui/list_output/list_output_bar.h"
#include "ui/pages/admin/dashboard/dashboard.h"
#include "ui/pages/admin/dashboard/dashboard_view.h"
#include "ui/pages/admin/dashboard/lends_chart_loader.h"
#include "ui/pages/admin/dashboard/lends_chart_panel.h"
#include "ui/pages/admin/dashboard/week_bars_chart.h"
#include "ui/pages/admin/kinds/admin_kind.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds one complete stats reply. Without holds the key holds_waiting is left out altogether, as
// opposed to being 0 or null, which is how a service that knows no holds looks to the dashboard.
QByteArray statsReply(bool withHolds = true)
{
    QByteArrayList weeks;
    // The weeks start on Monday, 5 January 2026 and follow each other by seven days, with 0 to 4
    // lends in turn. The last, i = 51, starts on 28 December 2026 and has 51 % 5 = 1 lend.
    for (int i = 0; i < 52; ++i)
        weeks.append(R"({"week_start":")" + QDate(2026, 1, 5).addDays(7 * i).toString(Qt::ISODate).toLatin1()
            + R"(","lends":)" + QByteArray::number(i % 5) + "}");
    return R"({"data":{"counts":{"titles":1234,"copies":2000,"patrons":310,"lends_out":45,"late":2,)"
        + QByteArray(withHolds ? R"("holds_waiting":7,)" : "") + R"("never_borrowed":3},"lends_per_week":[)"
        + weeks.join(',')
        + R"(],"most_borrowed":[{"id":4,"title":"Dune","slug":"dune","lends":40},)"
          R"({"id":9,"title":"Emma","slug":"emma","lends":12}],)"
          R"("never_borrowed":[{"id":11,"title":"Quiet Book","slug":"quiet-book","added_at":"2025-02-03T00:00:00Z"}],)"
          R"("late_lends":[{"id":77,"due_date":"2026-12-20","late_days":14,"book":{"id":4,"title":"Dune","slug":"dune"},)"
          R"("user":{"id":5,"name":"Rita Reader","email":"rita@example.org","address":"1 Road","card":"P000005"},)"
          R"("copy":{"barcode":"C000123"}}],"as_of":"2027-01-03"}})";
}

}  // namespace

// The server and the app come from the base class. Qt Test runs the slots in the order they are
// declared, and the first test depends on that: put a test that opens the dashboard before it and
// the check that Qt Charts is not loaded yet loses its ground.
class TestDashboard : public uitest::ScreenTest {
    Q_OBJECT

private Q_SLOTS:
    // First, while nothing has opened a dashboard in this process yet.
    void qtChartsIsLoadedWhenTheDashboardOpensOnly()
    {
        // On Linux this file lists what is mapped into the running process, so the name of the
        // library shows up once it has been loaded. Where the file cannot be opened the answer is
        // false.
        const auto chartsMapped = [] {
            QFile maps(QStringLiteral("/proc/self/maps"));
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Charts");
        };
        server->setDefaultReply(ScriptedReply::json(200, statsReply()));
        app = uitest::openApp(*server, QStringLiteral("/admin/books"));
        QVERIFY(app);
        // The app is fully open on another screen here, so a chart library found now would have
        // been loaded by the start and not by the dashboard.
        QVERIFY(!chartsMapped());
        app->router().navigateTo(QStringLiteral("/admin/dashboard"));
        QTRY_VERIFY(uitest::currentInner<Dashboard>(*app));
#ifdef SILVERBROOK_HAS_CHART_MODULE
        // Checked only in a build that has the chart module; without it there is nothing that
        // would bring the library in.
        QVERIFY(chartsMapped());
#endif
    }

    void showsTheCountsTheWeeksAndTheLists_data()
    {
        QTest::addColumn<bool>("withHolds");
        QTest::addColumn<QString>("holdsText");
        QTest::newRow("service with holds") << true << QStringLiteral("7");
        // A count the service does not send is shown as a dash, so that it cannot be taken for a
        // real 0.
        QTest::newRow("service without holds") << false << QStringLiteral("\u2013");
    }
    void showsTheCountsTheWeeksAndTheLists()
    {
        QFETCH(bool, withHolds);
        QFETCH(QString, holdsText);
        server->setDefaultReply(ScriptedReply::json(200, statsReply(withHolds)));
        app = uitest::openApp(*server, QStringLiteral("/admin/dashboard"));
        auto* dashboard = uitest::currentInner<Dashboard>(*app);
        QVERIFY(dashboard);
        DashboardView* view = dashboard->view();
        // The one wait of the test. The numbers, weeks and lists come from the same reply, so once
        // this count is there the rest can be compared directly. The expected text goes through
        // QLocale because 1234 is written with a separator in some languages.
        QTRY_COMPARE(view->count(QStringLiteral("lendsOut"))->text(), QLocale().toString(45));
        QCOMPARE(server->lastRequest().path, QByteArray("/api/admin/stats"));
        QCOMPARE(view->count(QStringLiteral("titles"))->text(), QLocale().toString(1234));
        QCOMPARE(view->count(QStringLiteral("late"))->text(), QStringLiteral("2"));
        QCOMPARE(view->count(QStringLiteral("holdsWaiting"))->text(), holdsText);
        QCOMPARE(view->chart()->weeks().size(), 52);
        // Checks the far end of the range, so that weeks dropped or put in another order would be
        // noticed even with the size right.
        QCOMPARE(view->chart()->weeks().back().start, QDate(2026, 1, 5).addDays(7 * 51));
        QCOMPARE(view->mostBorrowed()->rowCount(), 2);
        QCOMPARE(view->mostBorrowed()->item(0, 0)->text(), QStringLiteral("Dune"));
        QCOMPARE(view->mostBorrowed()->item(0, 1)->text(), QStringLiteral("40"));
        QCOMPARE(view->neverBorrowed()->item(0, 0)->text(), QStringLiteral("Quiet Book"));
        QTableWidget* late = view->lateLends();
        QCOMPARE(late->rowCount(), 1);
        QStringList cells;
        for (int c = 0; c < late->columnCount(); ++c)
            cells << late->item(0, c)->text();
        // The cells mix the lend, its user and its book in the table's own order: the lend's id
        // comes first and the days late come last. The barcode in the reply has no column here.
        QCOMPARE(cells,
            QStringList({"77", "Rita Reader", "rita@example.org", "P000005", "1 Road", "Dune", "2026-12-20", "14"}));
    }

    // A row opens its record where the record's kind lives, also when the kinds are
    // listed under other paths.
    void rowsOpenTheirRecords_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("renamed");
        QTest::addColumn<QString>("path");
        QTest::newRow("most borrowed") << "Most borrowed titles" << false << "/admin/books/dune";
        QTest::newRow("never borrowed") << "Titles never borrowed" << false << "/admin/books/quiet-book";
        QTest::newRow("late lend") << "Late lends" << false << "/admin/lends/77";
        QTest::newRow("most borrowed, books elsewhere") << "Most borrowed titles" << true << "/admin/titles/dune";
        QTest::newRow("late lend, lends elsewhere") << "Late lends" << true << "/admin/loans/77";
    }
    void rowsOpenTheirRecords()
    {
        QFETCH(QString, list);
        QFETCH(bool, renamed);
        QFETCH(QString, path);
        // The usual kinds with two paths changed, made once on first use and kept for the whole
        // run. With books under titles, the row for Dune has to lead to /admin/titles/dune, so a
        // path written out in the dashboard would fail the test.
        static const std::vector<AdminKind> elsewhere = [] {
            std::vector<AdminKind> kinds = adminKinds();
            for (AdminKind& kind : kinds) {
                if (kind.routes.path == QLatin1String("books"))
                    kind.routes.path = QStringLiteral("titles");
                if (kind.routes.path == QLatin1String("lends"))
                    kind.routes.path = QStringLiteral("loans");
            }
            return kinds;
        }();
        server->setDefaultReply(ScriptedReply::json(200, statsReply()));
        ServiceSettings settings;
        settings.baseUrl = server->apiRoot();
        // The app is built by hand here because the list of kinds has to be passed in; the size,
        // the showing and the wait for the window are therefore done here too.
        app = std::make_unique<MyApp>(
            settings, nullptr, QStringLiteral("/admin/dashboard"), renamed ? elsewhere : adminKinds());
        app->resize(1280, 800);
        app->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.get()));
        auto* dashboard = uitest::currentInner<Dashboard>(*app);
        QVERIFY(dashboard);
        auto* table = dashboard->findChild<QTableWidget*>(list);
        QVERIFY(table);
        // A cell that exists is not enough. It must also be selectable, as the row is opened by
        // making its cell the current one and pressing Return.
        QTRY_VERIFY(table->item(0, 0) && table->item(0, 0)->flags().testFlag(Qt::ItemIsSelectable));
        // Changed only after the statistics are in. The record's screen then gets an answer
        // without a record, which is enough, as the test looks at the path alone.
        server->setDefaultReply(ScriptedReply::json(200, R"({"data":null})"));
        table->setFocus();
        table->setCurrentCell(0, 0);
        QTest::keyClick(table, Qt::Key_Return);
        QTRY_COMPARE(app->router().currentPath(), path);
    }

    void theChartIsDrawnByItsModuleOrByTheProgram_data()
    {
        QTest::addColumn<bool>("moduleThere");
#ifdef SILVERBROOK_HAS_CHART_MODULE
        // This row exists only where the module was built; elsewhere the test covers just the
        // drawing by the program.
        QTest::newRow("module built") << true;
#endif
        QTest::newRow("no module in its folder") << false;
    }
    void theChartIsDrawnByItsModuleOrByTheProgram()
    {
        QFETCH(bool, moduleThere);
        QTemporaryDir empty;
        // A folder with nothing in it stands for a missing module. It has to be chosen before the
        // app opens, since the chart is made along with the dashboard.
        LendsChartLoader::useFolder(moduleThere ? QString() : empty.path());
        // The message must be announced before it is written. Qt Test also fails the test if an
        // announced message does not come, so this checks that the program reports the missing
        // module.
        if (!moduleThere)
            QTest::ignoreMessage(QtWarningMsg,
                QRegularExpression(QStringLiteral("drawn without Qt Charts: there is no chart module at .*")));
        server->setDefaultReply(ScriptedReply::json(200, statsReply()));
        app = uitest::openApp(*server, QStringLiteral("/admin/dashboard"));
        auto* dashboard = uitest::currentInner<Dashboard>(*app);
        QVERIFY(dashboard);
        LendsChartPanel* chart = dashboard->view()->chart();
        QTRY_COMPARE(chart->weeks().size(), 52);
        QCOMPARE(chart->drawnByModule(), moduleThere);
        // Asked by the name of the class, so the test itself needs neither the headers nor the
        // library of Qt Charts, which would spoil the check in the first test.
        QCOMPARE(chart->drawing()->inherits("QChartView"), moduleThere);
        if (!moduleThere)
            QCOMPARE(qobject_cast<WeekBarsChart*>(chart->drawing())->weeks().size(), 52);
        // 0+1+2+3+4 in every five weeks: 52 weeks hold 10 rounds and 0, 1.
        QCOMPARE(chart->accessibleDescription(), QStringLiteral("101 lends in 52 weeks"));
        chart->grab();  // paints without a fault either way
        // The folder is set for the loader as a whole and would outlast this test, so it is set
        // again for those that follow.
        LendsChartLoader::useFolder(QString());
    }

    void aFailureSaysSoAndRefreshTriesAgain()
    {
        // The queued reply is used up by the first request for the statistics; the default set
        // next answers the one that Refresh sends.
        server->enqueue(ScriptedReply::json(500, R"({"meta":{"message":"Something went wrong on the server."}})"));
        server->setDefaultReply(ScriptedReply::json(200, statsReply()));
        app = uitest::openApp(*server, QStringLiteral("/admin/dashboard"));
        auto* dashboard = uitest::currentInner<Dashboard>(*app);
        QVERIFY(dashboard);
        auto* status = dashboard->findChild<QLabel*>(QStringLiteral("dashboardStatus"));
        auto* refresh = dashboard->findChild<QPushButton*>(QStringLiteral("dashboardRefresh"));
        QTRY_VERIFY(status->text().contains(QStringLiteral("Press Refresh to try again.")));
        QVERIFY(refresh->isEnabled());
        // After a failure the counts are dashes, the same as for a number the service does not
        // know.
        QCOMPARE(dashboard->view()->count(QStringLiteral("titles"))->text(), QStringLiteral("\u2013"));
        refresh->click();
        QTRY_COMPARE(dashboard->view()->count(QStringLiteral("titles"))->text(), QLocale().toString(1234));
        // The message of the failure must go once a reply has succeeded.
        QVERIFY(status->text().isEmpty());
        // Drawn in the theme's look, as the lists' buttons below it are, not as a bare
        // button of the platform.
        QPushButton* exportButton = dashboard->view()->mostBorrowedOutput()->exportButton();
        // Both have to be enabled before they are compared, since a disabled button may be drawn
        // in other colours.
        QVERIFY(refresh->isEnabled() && exportButton->isEnabled());
        const QImage drawn = refresh->grab().toImage();
        const QImage beside = exportButton->grab().toImage();
        // One pixel is taken in the middle of the width, two below the top edge, where the
        // background shows above the caption. Different texts and widths of the two buttons
        // therefore do not matter.
        QCOMPARE(drawn.pixelColor(drawn.width() / 2, 2), beside.pixelColor(beside.width() / 2, 2));
        QCOMPARE(refresh->height(), exportButton->height());
    }
};

QTEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
