// Holds, renewals and the loan rules against the real library service: a reader holds
// a book whose copies are all out, the desk's check-in sets the returned copy aside for
// them, and the reader sees it waiting; a renewal allowed, then refused because another
// reader waits; the loan rules' due line and a refusal shown under its field.
#include "cubit/circulation/circulation_desk.h"
#include "database/desk_sound_setting.h"
#include "database/shared_key_value.h"
#include "desk_under_test.h"
#include "journey.h"
#include "routes/router.h"
#include "task_helpers.h"
#include "ui/pages/admin/circulation/circulation_desk_screen.h"
#include "ui/pages/admin/circulation/loan_rules_screen.h"
#include "ui/pages/admin/circulation/scan_field.h"
#include "ui/pages/admin/list/admin_list_page.h"
#include "ui/pages/user/book/book_detail.h"
#include "ui/pages/user/book/hold_panel.h"
#include "ui/pages/user/lend/lend_page.h"
#include "ui/widgets/dialog/question_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

using journey::Journey;
using uitest::scannerTypes;

namespace {

// The text of a table's cell `field` in every row it holds.
QStringList cellsOf(CustomDatatable* table, const QString& field)
{
    QStringList cells;
    for (int i = 0; i < table->rowCount(); ++i)
        if (const auto row = table->handle().rowAt(i))
            cells.append(row->cell(field).toString());
    return cells;
}

}  // namespace

class HoldsJourneysTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Journey> m_trip;
    std::string m_admin;

    std::string cardOf(std::int64_t id) const
    {
        return m_trip->api().get("/api/admin/users/" + std::to_string(id), m_admin).body["data"]["card"];
    }
    // A book every copy of which is out but one, lent to `card`: its slug and that
    // copy's barcode. The other copies go to repair, so none is on the shelf.
    std::pair<std::string, std::string> bookAllOut(const std::string& card) const
    {
        const std::string slug = m_trip->api().get("/api/books?page=1&limit=1").body["data"]["data"][0]["slug"];
        const sbtest::Reply copies
            = m_trip->api().get("/api/admin/books/" + slug + "/copies?page=1&limit=100", m_admin);
        std::string lent;
        for (const auto& copy : copies.body["data"]["data"]) {
            const std::string barcode = copy["barcode"];
            if (lent.empty()) {
                lent = barcode;
                continue;
            }
            m_trip->api().put("/api/admin/copies/" + barcode, {{"status", "repair"}}, m_admin);
        }
        const sbtest::Reply out
            = m_trip->api().post("/api/admin/desk/checkout", {{"patron", card}, {"item", lent}}, m_admin);
        if (out.status != 201)
            return {};
        return {slug, lent};
    }
    BookDetail* bookPage() const { return qobject_cast<BookDetail*>(m_trip->screen()); }
    LendPage* lendPage() const { return qobject_cast<LendPage*>(m_trip->screen()); }

private Q_SLOTS:
    void initTestCase() { storeDeskSoundsOn(false); }
    void init()
    {
        m_trip = std::make_unique<Journey>();
        m_admin = m_trip->adminToken();
        const sbtest::Reply offered = m_trip->api().get("/api/capabilities");
        if (offered.status != 200 || !offered.body["data"].contains("holds"))
            QSKIP("this service offers no holds");
    }
    void cleanup() { m_trip.reset(); }

    void aHoldPlacedOnTheBookPageIsReadiedByTheDesksCheckIn()
    {
        const auto [otherToken, otherId] = m_trip->api().newReader("First Borrower");
        const auto [slug, barcode] = bookAllOut(cardOf(otherId));
        QVERIFY(!slug.empty());

        QVERIFY(m_trip->signInAsReader());
        m_trip->app().router().navigateTo(QString::fromStdString("/book/" + slug));
        HoldPanel* panel = nullptr;
        QTRY_VERIFY((panel = bookPage() ? bookPage()->holdPanel() : nullptr) && panel->placeButton()->isVisible());
        QVERIFY(!bookPage()->borrowButton()->isEnabled());
        QVERIFY(!panel->cancelButton()->isVisible());
        QTest::mouseClick(panel->placeButton(), Qt::LeftButton);
        QTRY_VERIFY(panel->cancelButton()->isVisible());
        QCOMPARE(panel->stateLabel()->text(), QStringLiteral("You hold this book: you are next in the queue."));
        QVERIFY(!panel->placeButton()->isVisible());
        QVERIFY(m_trip->waitForCard(QStringLiteral("Hold placed")));
        // The reader who has the copy cannot queue for it as well.
        const sbtest::Reply second = m_trip->api().post("/api/books/" + slug + "/holds", Json::object(), otherToken);
        QCOMPARE(second.status, 422);

        // The copy comes back at the desk with no patron current.
        QVERIFY(m_trip->signOut());
        QVERIFY(m_trip->signInAsAdmin());
        QVERIFY(QTest::qWaitFor([this] { return m_trip->clickSidebar(QStringLiteral("Desk")); }));
        QVERIFY(m_trip->waitForPath(QStringLiteral("/admin/desk")));
        m_trip->app().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_trip->app()));
        auto* desk = qobject_cast<CirculationDeskScreen*>(m_trip->screen());
        QTRY_VERIFY(desk && QApplication::focusWidget() == desk->scanField());
        scannerTypes(barcode);
        QTRY_VERIFY(desk->desk().pending() == 0 && desk->sessionList()->count() == 1);
        QVERIFY2(desk->sessionList()->item(0)->text().contains(QStringLiteral("Checked in")),
            qPrintable(desk->sessionList()->item(0)->text()));

        // The reader sees the copy waiting for them, in their list and on the book page.
        QVERIFY(m_trip->signOut());
        QVERIFY(m_trip->signInAsReader());
        QVERIFY(m_trip->chooseFromAccountMenu(QStringLiteral("Lend List")));
        QVERIFY(m_trip->waitForPath(QStringLiteral("/lend")));
        QTRY_VERIFY(lendPage() && lendPage()->holdsTable() && lendPage()->holdsTable()->rowCount() == 1);
        const QString state = cellsOf(lendPage()->holdsTable(), QStringLiteral("state")).value(0);
        QVERIFY2(state.startsWith(QStringLiteral("A copy is set aside for you until ")), qPrintable(state));
        m_trip->app().router().navigateTo(QString::fromStdString("/book/" + slug));
        QTRY_VERIFY(bookPage() && bookPage()->holdPanel() && bookPage()->holdPanel()->stateLabel()->isVisible());
        QCOMPARE(bookPage()->holdPanel()->stateLabel()->text(), state);
        const sbtest::Reply held = m_trip->api().get("/api/admin/holds?page=1&limit=20", m_admin);
        QVERIFY(held.body["data"]["data"][0]["status"] == "ready");
        QVERIFY(held.body["data"]["data"][0]["copy"]["barcode"] == barcode);
    }

    // A hold the desk readied shows in the administration's Holds list and its notice in
    // the Notices list; cancelling it from its row ends it in the library.
    void theHoldsListCancelsAReadyHoldAndTheNoticesListShowsItsNotice()
    {
        const auto [otherToken, otherId] = m_trip->api().newReader("Returning Reader");
        const auto [slug, barcode] = bookAllOut(cardOf(otherId));
        QVERIFY(!slug.empty());
        const std::string reader = m_trip->api().login(sbtest::readerEmail, sbtest::readerPassword);
        const sbtest::Reply placed = m_trip->api().post("/api/books/" + slug + "/holds", Json::object(), reader);
        QCOMPARE(placed.status, 201);
        const int holdId = placed.body["data"]["id"];
        QCOMPARE(m_trip->api().post("/api/admin/desk/checkin", {{"item", barcode}}, m_admin).status, 200);
        QCOMPARE(m_trip->api().post("/api/admin/notices/run", Json::object(), m_admin).status, 200);

        QVERIFY(m_trip->signInAsAdmin());
        QVERIFY(QTest::qWaitFor([this] { return m_trip->clickSidebar(QStringLiteral("Notices")); }));
        QVERIFY(m_trip->waitForPath(QStringLiteral("/admin/notices")));
        QTRY_VERIFY(m_trip->listPage() && m_trip->listPage()->table()->rowCount() >= 1);
        QVERIFY(!m_trip->listPage()->addButton()->isVisible());
        QVERIFY(cellsOf(m_trip->listPage()->table(), QStringLiteral("kind")).contains(QStringLiteral("Hold ready")));

        QVERIFY(m_trip->clickSidebar(QStringLiteral("Holds")));
        QVERIFY(m_trip->waitForPath(QStringLiteral("/admin/holds")));
        QTRY_VERIFY(m_trip->listPage() && m_trip->listPage()->table()->rowCount() == 1);
        QVERIFY(cellsOf(m_trip->listPage()->table(), QStringLiteral("state"))
                    .value(0)
                    .startsWith(QStringLiteral("Ready until ")));
        QVERIFY(m_trip->pressRowButton(QString::number(holdId), QStringLiteral("Cancel")));
        QVERIFY(m_trip->click(QStringLiteral("Yes")));
        QTRY_VERIFY(
            m_trip->api().get("/api/holds?page=1&limit=20", reader).body["data"]["data"][0]["status"] == "cancelled");
        // The copy it had set aside goes back to the shelf.
        const sbtest::Reply book = m_trip->api().get("/api/books/" + slug);
        QVERIFY(book.body["data"]["availability"]["on_shelf"] == 1);
    }

    void aRenewalIsGrantedAndThenRefusedWhileAnotherReaderWaits()
    {
        // The demo reader borrows the book whose other copies are in repair.
        const sbtest::Reply users = m_trip->api().get("/api/admin/users/search/reader@silverbrook.test", m_admin);
        const std::int64_t readerId = users.body["data"]["data"][0]["id"];
        const auto [slug, barcode] = bookAllOut(cardOf(readerId));
        QVERIFY(!slug.empty());

        QVERIFY(m_trip->signInAsReader());
        QVERIFY(m_trip->chooseFromAccountMenu(QStringLiteral("Lend List")));
        QVERIFY(m_trip->waitForPath(QStringLiteral("/lend")));
        QTRY_VERIFY(lendPage() && lendPage()->holdsTable() && lendPage()->table()->rowCount() >= 1);
        const QStringList returned = cellsOf(lendPage()->table(), QStringLiteral("returned"));
        const int open = int(returned.indexOf(QStringLiteral("No")));
        QVERIFY(open >= 0);
        const QString firstDue = lendPage()->table()->handle().rowAt(open)->cell(QStringLiteral("finish")).toString();

        lendPage()->renewRow(open);
        QVERIFY(m_trip->waitForCard(QStringLiteral("Renewed")));
        QVERIFY(m_trip->waitUntilIdle());
        QTRY_VERIFY(lendPage()->table()->rowCount() >= 1
            && lendPage()->table()->handle().rowAt(open)->cell(QStringLiteral("finish")).toString() != firstDue);

        // Another reader places a hold: the next renewal is refused with the reason.
        const auto [otherToken, otherId] = m_trip->api().newReader("Waiting Reader");
        QCOMPARE(m_trip->api().post("/api/books/" + slug + "/holds", Json::object(), otherToken).status, 201);
        m_trip->closeCards();
        lendPage()->renewRow(open);
        QVERIFY(m_trip->waitForCard(QStringLiteral("Another reader is waiting for this title")));
        QVERIFY(m_trip->waitUntilIdle());
    }

    // Each number of the rules stands in its own field and goes back to its own: told
    // apart by values no two of them share.
    void eachLoanRuleShowsAndSavesItsOwnNumber()
    {
        const Json stored{
            {"loan_days", 21}, {"max_renewals", 3}, {"max_loans", 9}, {"hold_pickup_days", 5}, {"due_soon_days", 4}};
        QCOMPARE(m_trip->api().put("/api/admin/policy", stored, m_admin).status, 200);
        QVERIFY(m_trip->signInAsAdmin());
        QVERIFY(QTest::qWaitFor([this] { return m_trip->clickSidebar(QStringLiteral("Loan rules")); }));
        LoanRulesScreen* rules = nullptr;
        QTRY_VERIFY((rules = qobject_cast<LoanRulesScreen*>(m_trip->screen())) && rules->isLoaded());
        for (const auto& [key, value] : stored.items()) {
            QSpinBox* field = rules->numberField(QString::fromStdString(key));
            QVERIFY2(field, key.c_str());
            QCOMPARE(field->value(), value.get<int>());
            field->setValue(value.get<int>() + 10);
        }
        QVERIFY(m_trip->click(QStringLiteral("Save")));
        QVERIFY(m_trip->waitForCard(QStringLiteral("The loan rules were saved.")));
        const Json saved = m_trip->api().get("/api/admin/policy", m_admin).body["data"];
        for (const auto& [key, value] : stored.items())
            QVERIFY2(saved[key] == value.get<int>() + 10, key.c_str());
    }

    void theLoanRulesSayWhenALendIsDueAndShowARefusalUnderItsField()
    {
        QVERIFY(m_trip->signInAsAdmin());
        QVERIFY(QTest::qWaitFor([this] { return m_trip->clickSidebar(QStringLiteral("Loan rules")); }));
        QVERIFY(m_trip->waitForPath(QStringLiteral("/admin/policy")));
        LoanRulesScreen* rules = nullptr;
        QTRY_VERIFY((rules = qobject_cast<LoanRulesScreen*>(m_trip->screen())) && rules->isLoaded());
        // A Friday: 14 days on is a Friday again; 15 a Saturday, moved past a closed
        // weekend and a closed Monday to the Tuesday.
        rules->setToday(QDate(2027, 1, 1));
        QCOMPARE(rules->dueLabel()->text(), QStringLiteral("A lend made today is due on Friday 15 January 2027."));
        rules->numberField(QStringLiteral("loan_days"))->setValue(15);
        QCOMPARE(rules->dueLabel()->text(), QStringLiteral("A lend made today is due on Saturday 16 January 2027."));
        QTest::mouseClick(rules->weekdayBox(6), Qt::LeftButton);
        QTest::mouseClick(rules->weekdayBox(7), Qt::LeftButton);
        QCOMPARE(rules->dueLabel()->text(), QStringLiteral("A lend made today is due on Monday 18 January 2027."));
        rules->addClosedDate(QDate(2027, 1, 18));
        QCOMPARE(rules->dueLabel()->text(), QStringLiteral("A lend made today is due on Tuesday 19 January 2027."));

        QVERIFY(m_trip->click(QStringLiteral("Save")));
        QVERIFY(m_trip->waitForCard(QStringLiteral("The loan rules were saved.")));
        const sbtest::Reply saved = m_trip->api().get("/api/admin/policy", m_admin);
        QVERIFY(saved.body["data"]["loan_days"] == 15);
        QVERIFY(saved.body["data"]["closed_weekdays"] == Json::array({6, 7}));
        QVERIFY(saved.body["data"]["closed_dates"] == Json::array({"2027-01-18"}));

        // Every weekday shut: the service refuses, the message stands under the weekdays
        // and nothing changed.
        for (int day = 1; day <= 5; ++day)
            QTest::mouseClick(rules->weekdayBox(day), Qt::LeftButton);
        rules->numberField(QStringLiteral("loan_days"))->setValue(400);
        m_trip->closeCards();
        QVERIFY(m_trip->click(QStringLiteral("Save")));
        QTRY_VERIFY(!rules->messageOf(QStringLiteral("closed_weekdays")).isEmpty());
        QVERIFY(!rules->messageOf(QStringLiteral("loan_days")).isEmpty());
        QVERIFY(rules->messageOf(QStringLiteral("max_loans")).isEmpty());
        QVERIFY(m_trip->api().get("/api/admin/policy", m_admin).body["data"]["loan_days"] == 15);
    }

    // In the smallest window both of the reader's lists keep room for their rows: the
    // page scrolls instead of squeezing the holds below their header.
    void theSmallestWindowShowsTheHoldsRows()
    {
        const auto [otherToken, otherId] = m_trip->api().newReader("First Borrower");
        const auto [slug, barcode] = bookAllOut(cardOf(otherId));
        QVERIFY(!slug.empty());
        QVERIFY(m_trip->signInAsReader());
        const std::optional<QString> token = awaitTask(SharedKeyValue().getToken());
        QVERIFY(token);
        QCOMPARE(m_trip->api().post("/api/books/" + slug + "/holds", Json::object(), token->toStdString()).status, 201);

        m_trip->resize(journey::smallest());
        QVERIFY(m_trip->chooseFromAccountMenu(QStringLiteral("Lend List")));
        QVERIFY(m_trip->waitForPath(QStringLiteral("/lend")));
        QTRY_VERIFY(lendPage() && lendPage()->holdsTable() && lendPage()->holdsTable()->rowCount() == 1);
        QTableView* holds = lendPage()->holdsTable()->view();
        QTRY_VERIFY(holds->viewport()->height() > 0);
        const QRect row = holds->visualRect(holds->model()->index(0, 0));
        QVERIFY2(holds->viewport()->rect().contains(row),
            qPrintable(QStringLiteral("row %1,%2 %3x%4 in a view %5 high")
                           .arg(row.x())
                           .arg(row.y())
                           .arg(row.width())
                           .arg(row.height())
                           .arg(holds->viewport()->height())));
    }

    // Cancelling a hold from the Lend List asks first, as the book page does, and its
    // way out says what it keeps: a place in the queue given up is not had back.
    void cancellingAHoldFromTheLendListAsksFirst()
    {
        const auto [otherToken, otherId] = m_trip->api().newReader("First Borrower");
        const auto [slug, barcode] = bookAllOut(cardOf(otherId));
        QVERIFY(!slug.empty());
        const std::string reader = m_trip->api().login(sbtest::readerEmail, sbtest::readerPassword);
        QCOMPARE(m_trip->api().post("/api/books/" + slug + "/holds", Json::object(), reader).status, 201);
        const auto holdStatus
            = [&] { return m_trip->api().get("/api/holds?page=1&limit=20", reader).body["data"]["data"][0]["status"]; };

        QVERIFY(m_trip->signInAsReader());
        QVERIFY(m_trip->chooseFromAccountMenu(QStringLiteral("Lend List")));
        QVERIFY(m_trip->waitForPath(QStringLiteral("/lend")));
        QTRY_VERIFY(lendPage() && lendPage()->holdsTable() && lendPage()->holdsTable()->rowCount() == 1);
        lendPage()->cancelHoldRow(0);
        QuestionDialog* asked = nullptr;
        QTRY_VERIFY((asked = m_trip->app().findChild<QuestionDialog*>()));
        QCOMPARE(asked->titleLabel()->text(), QStringLiteral("Cancel this hold?"));
        QVERIFY(m_trip->click(QStringLiteral("Keep hold")));
        QTest::qWait(300);
        QVERIFY(holdStatus() == "waiting");

        lendPage()->cancelHoldRow(0);
        QVERIFY(m_trip->click(QStringLiteral("Yes")));
        QTRY_VERIFY(holdStatus() == "cancelled");
    }
};

QTEST_MAIN(HoldsJourneysTest)
#include "tst_holds_journeys.moc"
