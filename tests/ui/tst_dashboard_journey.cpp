// The dashboard against the real service, as an administrator reaches it: from the
// sidebar, its counts those of the service, a late lend's row opening the lend, and
// its lists put out: every late lend (more than the figures list), the most borrowed
// titles as the figures gave them, the titles never borrowed on paper.
#include "journey.h"
#include "list_output_answers.h"
#include "ui/list_output/list_output_bar.h"
#include "ui/pages/admin/dashboard/dashboard.h"
#include "ui/pages/admin/dashboard/dashboard_view.h"

#include <QLabel>
#include <QLocale>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using journey::Journey;

namespace {

constexpr int slow = 30000;
// More late lends than the figures list (their first 200).
constexpr int lateLends = 205;
const QString formula = QStringLiteral("=HYPERLINK(\"http://example.org\",\"x\")");

// Runs `start` on the bar with dialogs that answer `file`; false when it did not end.
bool putOut(ListOutputBar* bar, const QString& file, const std::function<void(ListOutputBar*)>& start)
{
    auto dialogs = std::make_unique<AnsweringDialogs>();
    dialogs->file = file;
    bar->setDialogs(std::move(dialogs));
    bool ended = false;
    QObject::connect(bar, &ListOutputBar::finished, bar, [&] { ended = true; });
    start(bar);
    return QTest::qWaitFor([&] { return ended; }, slow) && !bar->isRunning();
}

QList<QStringList> csvOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return bytes.startsWith("\xEF\xBB\xBF") ? readCsv(bytes.mid(3)) : QList<QStringList>{};
}

}  // namespace

class TestDashboardJourney : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fromTheSidebarToItsRecordsAndItsFiles();
};

void TestDashboardJourney::fromTheSidebarToItsRecordsAndItsFiles()
{
    Journey trip;
    const sbtest::Api api = trip.api();
    const std::string admin = trip.adminToken();
    const auto [readerToken, readerId] = api.newReader("Larry Late");
    Q_UNUSED(readerToken);
    // A title that looks like a formula, borrowed most: five lends back, and the late ones.
    const sbtest::Reply made = api.postForm("/api/admin/books",
        {{"title", formula.toStdString(), "", ""}, {"description", "Borrowed most.", "", ""},
            {"published_at", "2020-01-01", "", ""}, {"quantity", std::to_string(lateLends), "", ""},
            {"thumbnail", sbtest::tinyPng(), "c.png", "application/octet-stream"}},
        admin);
    QVERIFY2(made.status == 201, made.raw.c_str());
    const std::string book = std::to_string(made.body["data"]["id"].get<int>());
    const auto lend = [&](int from, int due, bool returned) {
        return api
            .post("/api/admin/lends/" + book,
                {{"start_date", sbtest::dateFromToday(from)}, {"finish_date", sbtest::dateFromToday(due)},
                    {"user_id", readerId}, {"returned", returned}},
                admin)
            .status;
    };
    for (int i = 0; i < 5; ++i)
        QCOMPARE(lend(-30, -25, true), 201);
    for (int i = 0; i < lateLends; ++i)
        QCOMPARE(lend(-20, -2 - i % 7, false), 201);
    const sbtest::Reply stats = api.get("/api/admin/stats", admin);
    QCOMPARE(stats.status, 200);
    const auto& counts = stats.body["data"]["counts"];
    QVERIFY(counts["late"].get<int>() >= lateLends);
    QCOMPARE(int(stats.body["data"]["late_lends"].size()), 200);

    QVERIFY(trip.signInAsAdmin());
    QVERIFY(trip.clickSidebar(QStringLiteral("Dashboard")));
    QVERIFY(trip.waitForPath(QStringLiteral("/admin/dashboard")));
    auto* dashboard = qobject_cast<Dashboard*>(trip.screen());
    QVERIFY(dashboard);
    DashboardView* view = dashboard->view();
    QTRY_VERIFY_WITH_TIMEOUT(view->count(QStringLiteral("late"))->text() != QStringLiteral("\u2013"), slow);
    for (const auto& [name, field] : {std::pair{"titles", "titles"}, {"copies", "copies"}, {"patrons", "patrons"},
             {"lendsOut", "lends_out"}, {"late", "late"}})
        QCOMPARE(view->count(QString::fromLatin1(name))->text(), QLocale().toString(counts[field].get<int>()));
    QCOMPARE(view->mostBorrowed()->item(0, 0)->text(), formula);  // shown as it is, not guarded

    // Every late lend goes out, with the reader's card and address.
    QTemporaryDir files;
    const QString lateFile = files.filePath(QStringLiteral("late.csv"));
    QVERIFY(putOut(view->lateLendsOutput(), lateFile, [](ListOutputBar* bar) { bar->exportCsv(); }));
    const QList<QStringList> late = csvOf(lateFile);
    QVERIFY(!late.isEmpty());
    QCOMPARE(late.first(), QStringList({"ID", "Name", "Email", "Card", "Address", "Book", "Finish Date", "Days Late"}));
    QCOMPARE(late.size() - 1, counts["late"].get<int>());
    for (qsizetype i = 1; i < late.size(); ++i)
        if (late.at(i).at(1) == QStringLiteral("Larry Late"))
            QCOMPARE(late.at(i).at(4), QStringLiteral("Somewhere 1"));

    // The most borrowed titles as the figures gave them, the formula written as text.
    const QString mostFile = files.filePath(QStringLiteral("most.csv"));
    QVERIFY(putOut(view->mostBorrowedOutput(), mostFile, [](ListOutputBar* bar) { bar->exportCsv(); }));
    const QList<QStringList> most = csvOf(mostFile);
    QCOMPARE(most.size() - 1, qsizetype(stats.body["data"]["most_borrowed"].size()));
    QCOMPARE(most.first(), QStringList({"Title", "Lends"}));
    QCOMPARE(most.at(1), QStringList({QLatin1Char('\'') + formula, QString::number(5 + lateLends)}));

    // The titles never borrowed, on paper.
    const QString neverFile = files.filePath(QStringLiteral("never.pdf"));
    QVERIFY(putOut(
        view->neverBorrowedOutput(), neverFile, [](ListOutputBar* bar) { bar->print(ListOutputBar::Paper::Pdf); }));
    const QString paper = pdfText(neverFile);
    QVERIFY(paper.contains(QStringLiteral("Silverbrook Library \u00B7 Titles never borrowed")));
    const auto& never = stats.body["data"]["never_borrowed"];
    QVERIFY(!never.empty());
    QVERIFY(paper.contains(QString::fromStdString(never[0]["title"].get<std::string>()).left(20)));

    // A late lend's row opens the lend.
    QTableWidget* lateTable = view->lateLends();
    const QString lendId = lateTable->item(0, 0)->text();
    lateTable->setFocus();
    lateTable->setCurrentCell(0, 0);
    QTest::keyClick(lateTable, Qt::Key_Return);
    QVERIFY(trip.waitForPath(QStringLiteral("/admin/lends/") + lendId));
}

QTEST_MAIN(TestDashboardJourney)
#include "tst_dashboard_journey.moc"
