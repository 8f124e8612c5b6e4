// The circulation desk against the real library service: scans as a scanner types
// them (a burst of keys ending in Enter or Tab) for one patron and then as a pile of
// returns, and a patron's visit with a refusal, an undo, a check-in and a renewal.
// Each ends with what the library itself holds, asked through its own API.
#include "core/helper/long_date.h"
#include "cubit/circulation/circulation_desk.h"
#include "database/desk_sound_setting.h"
#include "desk_under_test.h"
#include "journey.h"
#include "routes/router.h"
#include "ui/pages/admin/books/copies_panel.h"
#include "ui/pages/admin/circulation/circulation_desk_screen.h"
#include "ui/pages/admin/circulation/patron_panel.h"
#include "ui/pages/admin/circulation/scan_field.h"
#include "ui/pages/user/book/book_detail.h"
#include "ui/widgets/snackbar/undo_snackbar.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <algorithm>

using journey::Journey;
using uitest::scannerTypes;
using uitest::sessionLines;

namespace {

// Checkouts in one burst. The burst test raises the library's loan limit to 100, well above this,
// so no scan in it is refused for having too many loans.
constexpr int manyScans = 30;

}  // namespace

// Each test prepares readers, copies and policy through the library's API, drives the real window,
// and then compares the desk's session lines with what the API reports. Setup comes before the
// desk or the lends list is opened, so the screens start from a library already in the wanted
// state.
class DeskJourneysTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Journey> m_trip;
    // Token for the test's own API calls, fetched anew with each journey. Signing in through the
    // window is a separate step, done by signInAsAdmin.
    std::string m_admin;

    // Null while another screen is shown. It is looked up at each call instead of being kept,
    // because the tests navigate away from the desk and back.
    CirculationDeskScreen* desk() const { return qobject_cast<CirculationDeskScreen*>(m_trip->screen()); }
    bool settled() const
    {
        // Scans are typed without waiting for the library, so results may be compared only once
        // nothing is pending. It gives up after 30 seconds, and also returns false if the desk is
        // not the current screen by then.
        return QTest::qWaitFor([this] { return desk() && desk()->desk().pending() == 0; }, 30000);
    }
    // A new reader's card number.
    std::string newPatron(const std::string& name) const
    {
        // Creating a reader yields a token and an id but no card number, so the card is read from
        // the administration's user record. The token is not needed here.
        const auto [token, id] = m_trip->api().newReader(name);
        const sbtest::Reply user = m_trip->api().get("/api/admin/users/" + std::to_string(id), m_admin);
        return user.body["data"]["card"].get<std::string>();
    }
    // Barcodes of `count` copies on the shelf, a few from each book.
    std::vector<std::string> freeCopies(int count) const
    {
        // Walks the catalogue 20 books at a time and takes available copies until there are
        // enough. It ends early at an empty page or after page 49, so the result can be shorter
        // than asked and callers compare its size first.
        std::vector<std::string> barcodes;
        for (int page = 1; int(barcodes.size()) < count && page < 50; ++page) {
            const sbtest::Reply books = m_trip->api().get("/api/books?page=" + std::to_string(page) + "&limit=20");
            if (books.body["data"]["data"].empty())
                break;
            for (const auto& book : books.body["data"]["data"]) {
                const sbtest::Reply copies = m_trip->api().get(
                    "/api/admin/books/" + book["slug"].get<std::string>() + "/copies?page=1&limit=100", m_admin);
                // The loop runs on after the last copy needed; the size test in the condition is
                // what keeps the result from growing past count.
                for (const auto& copy : copies.body["data"]["data"])
                    if (copy["status"] == "available" && int(barcodes.size()) < count)
                        barcodes.push_back(copy["barcode"].get<std::string>());
            }
        }
        return barcodes;
    }
    // The token lets a test act as the reader, for example to place a hold; the card is what gets
    // scanned at the desk.
    struct Reader {
        std::string token;
        std::string card;
    };
    Reader newReader(const std::string& name) const
    {
        const auto [token, id] = m_trip->api().newReader(name);
        const sbtest::Reply user = m_trip->api().get("/api/admin/users/" + std::to_string(id), m_admin);
        return {token, user.body["data"]["card"].get<std::string>()};
    }
    // A book of the library and the barcodes of its copies, every one lent to `card`
    // (a hold on it waits for a return).
    std::pair<std::string, std::vector<std::string>> lendEveryCopy(const std::string& card) const
    {
        // Looks at the first 20 books only and takes the first one that qualifies. An empty pair
        // means that none did or that a checkout was refused, so callers must check the barcodes
        // before using the slug.
        const sbtest::Reply books = m_trip->api().get("/api/books?page=1&limit=20");
        for (const auto& book : books.body["data"]["data"]) {
            const std::string slug = book["slug"].get<std::string>();
            const sbtest::Reply copies
                = m_trip->api().get("/api/admin/books/" + slug + "/copies?page=1&limit=100", m_admin);
            std::vector<std::string> barcodes;
            // Starts false for a book without copies. Otherwise such a book would pass as fully
            // free and come back with no barcodes, which callers read as failure.
            bool allFree = !copies.body["data"]["data"].empty();
            for (const auto& copy : copies.body["data"]["data"]) {
                allFree = allFree && copy["status"] == "available";
                barcodes.push_back(copy["barcode"].get<std::string>());
            }
            // One copy already out disqualifies the book, and so does a sixth copy: 3 copies with
            // 1 lent is skipped, 6 free ones are skipped, 5 free ones are taken. All copies go to
            // a single card and the loan limit is not raised here, so the number has to stay
            // small.
            if (!allFree || barcodes.size() > 5)
                continue;
            for (const std::string& barcode : barcodes)
                if (m_trip->api()
                        .post("/api/admin/desk/checkout", {{"patron", card}, {"item", barcode}}, m_admin)
                        .status
                    != 201)
                    return {};
            return {slug, barcodes};
        }
        return {};
    }
    int openLends(const std::string& card) const
    {
        // Counts what the library holds for the card, independent of what the desk's panel shows.
        const sbtest::Reply found = m_trip->api().get("/api/admin/desk/lookup/" + card, m_admin);
        return int(found.body["data"]["lends"].size());
    }
    // Signs in and opens the desk through the sidebar, once the library said it has one.
    void openDesk()
    {
        // A failed check in this helper returns only from the helper, not from the test that
        // called it. That is why callers ask currentTestFailed() right afterwards.
        QVERIFY(m_trip->signInAsAdmin());
        // The click is retried because the Desk entry appears only after the library's answer
        // about what it offers has come in.
        QVERIFY(QTest::qWaitFor([this] { return m_trip->clickSidebar(QStringLiteral("Desk")); }));
        QVERIFY(m_trip->waitForPath(QStringLiteral("/admin/desk")));
        // Keyboard focus exists only in an active window; without this focusWidget() could stay
        // null and the simulated keys would have no target.
        m_trip->app().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_trip->app()));
        // Nothing clicks the scan field: the desk has to take the focus by itself when it opens.
        QTRY_VERIFY(desk() && QApplication::focusWidget() == desk()->scanField());
    }

private Q_SLOTS:
    // Runs once before any desk is created, so every test works with the sounds stored as off.
    void initTestCase() { storeDeskSoundsOn(false); }
    void init()
    {
        // Runs before each test and each data row, so the Enter and Tab rows do not share a
        // journey.
        m_trip = std::make_unique<Journey>();
        m_admin = m_trip->adminToken();
        if (m_trip->api().get("/api/capabilities").status != 200)
            QSKIP("this service offers no circulation");
    }
    // The journey ends here and not at the assignment in init, which would build the new one while
    // the old one is still alive.
    void cleanup() { m_trip.reset(); }

    void scannerBurstsLendAndReturnEveryScanOnce_data()
    {
        QTest::addColumn<Qt::Key>("end");
        // Both keys a scanner may send at the end of a code. Tab is the harder case, since in an
        // ordinary form it would move the focus to the next widget.
        QTest::newRow("Enter") << Qt::Key_Return;
        QTest::newRow("Tab") << Qt::Key_Tab;
    }
    void scannerBurstsLendAndReturnEveryScanOnce()
    {
        QFETCH(Qt::Key, end);
        QCOMPARE(m_trip->api().put("/api/admin/policy", {{"max_loans", 100}}, m_admin).status, 200);
        const std::string card = newPatron("Burst Reader");
        const std::vector<std::string> barcodes = freeCopies(manyScans);
        // Stops here if the library has too few free copies, before a short list can upset the
        // counts below.
        QCOMPARE(int(barcodes.size()), manyScans);
        openDesk();
        if (QTest::currentTestFailed())
            return;
        ScanField* field = desk()->scanField();

        // The card goes first and the barcodes follow at once, without waiting for the patron to
        // be found. The desk has to keep the order and lend all of them to this card.
        scannerTypes(card, end);
        for (const std::string& barcode : barcodes) {
            scannerTypes(barcode, end);
            // The field must be empty again before the next scan, or two barcodes would run
            // together into one.
            QVERIFY(field->text().isEmpty());
            // Focus must stay put after every scan, or the keys of the next one would land in
            // another widget.
            QCOMPARE(QApplication::focusWidget(), field);
        }
        QVERIFY(settled());
        QStringList lines = sessionLines(desk());
        // One line for each copy and none for the card: 31 scans give 30 lines. A scan handled
        // twice or lost would change the count.
        QCOMPARE(lines.size(), manyScans);
        for (const QString& line : lines)
            QVERIFY2(line.startsWith(QStringLiteral("Checked out · ")) && line.contains(QStringLiteral("Burst Reader")),
                qPrintable(line));
        QCOMPARE(openLends(card), manyScans);
        // The panel has to follow the lends made while the patron is at the desk, so its list is
        // compared as well as the library's.
        QCOMPARE(desk()->patronPanel()->lendList()->count(), manyScans);

        // With no patron at the desk the same barcodes now count as returns, so the second loop
        // differs from the first only in this click.
        QVERIFY(m_trip->click(QStringLiteral("Next patron")));
        QCOMPARE(QApplication::focusWidget(), field);
        for (const std::string& barcode : barcodes) {
            scannerTypes(barcode, end);
            QVERIFY(field->text().isEmpty());
            QCOMPARE(QApplication::focusWidget(), field);
        }
        QVERIFY(settled());
        lines = sessionLines(desk());
        // Lines are kept when the patron changes, so 30 checkouts and 30 returns make 60. The
        // newest come first, which puts the returns at 0 to 29.
        QCOMPARE(lines.size(), 2 * manyScans);
        for (int i = 0; i < manyScans; ++i)
            QVERIFY2(
                lines[i].startsWith(QStringLiteral("Checked in · ")) && lines[i].contains(QStringLiteral("returned")),
                qPrintable(lines[i]));
        QCOMPARE(openLends(card), 0);
        QCOMPARE(QApplication::focusWidget(), field);
    }

    // A copy added in the book form is lent at the desk with the others, and then the
    // book page tells a reader that every copy is out and when the next is due.
    void aCopyAddedInTheFormIsLentAndTheBookPageSaysAllAreOut()
    {
        const sbtest::Reply first = m_trip->api().get("/api/books?page=1&limit=1");
        const std::string slug = first.body["data"]["data"][0]["slug"].get<std::string>();
        // The number of copies before the test adds one; later counts are relative to it, so the
        // test does not depend on the size of the stock.
        const int held = m_trip->api().get("/api/books/" + slug).body["data"]["availability"]["copies"].get<int>();
        const std::string card = newPatron("Copies Reader");
        openDesk();
        if (QTest::currentTestFailed())
            return;

        m_trip->app().router().navigateTo(QString::fromStdString("/admin/books/" + slug));
        CopiesPanel* panel = nullptr;
        // The panel is searched for again on each try, since the page may not be there yet.
        // Waiting for the old row count first makes sure that the later growth to held + 1 comes
        // from the added copy and not from a table still filling.
        QTRY_VERIFY((panel = m_trip->screen()->findChild<CopiesPanel*>()) && panel->table()->rowCount() == held);
        QTest::keyClicks(panel->barcodeField(), QStringLiteral("JOURNEY-1"));
        QTest::keyClick(panel->barcodeField(), Qt::Key_Return);
        QTRY_COMPARE(panel->table()->rowCount(), held + 1);
        // The quantity field of the book form has to follow the copies panel without a reload.
        QTRY_COMPARE(m_trip->fieldText(QStringLiteral("book_quantity")), QString::number(held + 1));
        std::vector<std::string> barcodes;
        // The barcodes are read back from the library and not from the table, so the new copy is
        // scanned below only if it was really stored.
        const sbtest::Reply copies
            = m_trip->api().get("/api/admin/books/" + slug + "/copies?page=1&limit=100", m_admin);
        for (const auto& copy : copies.body["data"]["data"])
            barcodes.push_back(copy["barcode"].get<std::string>());
        QCOMPARE(int(barcodes.size()), held + 1);
        QVERIFY(std::find(barcodes.begin(), barcodes.end(), "JOURNEY-1") != barcodes.end());

        QVERIFY(m_trip->clickSidebar(QStringLiteral("Desk")));
        QTRY_VERIFY(desk() && QApplication::focusWidget() == desk()->scanField());
        scannerTypes(card, Qt::Key_Return);
        for (const std::string& barcode : barcodes)
            scannerTypes(barcode, Qt::Key_Return);
        // The policy is left alone in this test, so all copies of the book must fit within the
        // loan limit; one over it would give a refusal line and fail the check below.
        QVERIFY(settled());
        for (const QString& line : sessionLines(desk()))
            QVERIFY2(line.startsWith(QStringLiteral("Checked out · ")), qPrintable(line));

        const sbtest::Reply lends = m_trip->api().get("/api/admin/desk/lookup/" + card, m_admin);
        // The patron is new, so the first lend listed is one from this run, and the copies were
        // all lent together.
        const QDate due = QDate::fromString(
            QString::fromStdString(lends.body["data"]["lends"][0]["due_date"].get<std::string>()), Qt::ISODate);
        m_trip->app().router().navigateTo(QString::fromStdString("/book/" + slug));
        // The English locale is fixed so that the month's name does not depend on the machine the
        // test runs on.
        const QString expected = QStringLiteral("All copies are out; the next is due ")
            + QLocale(QLocale::English).toString(due, QStringLiteral("d MMMM yyyy"));
        // The page shows the book once its load is in (under load that takes a while).
        const auto says = [&] {
            // The screen is cast anew on each try, and a page that is not yet the book's simply
            // counts as not ready. The label's trailing space is part of the text compared.
            auto* page = qobject_cast<BookDetail*>(m_trip->screen());
            return page && page->facts().contains({QStringLiteral("Available in library "), expected});
        };
        QVERIFY2(QTest::qWaitFor(says, 15000), qPrintable(expected));
    }

    void aVisitLendsRefusesUndoesReturnsAndRenews()
    {
        // Three loans allowed and four copies scanned: exactly the last scan has to be refused.
        QCOMPARE(m_trip->api().put("/api/admin/policy", {{"max_loans", 3}}, m_admin).status, 200);
        const std::string card = newPatron("Visit Reader");
        const std::vector<std::string> barcodes = freeCopies(4);
        QCOMPARE(int(barcodes.size()), 4);
        openDesk();
        if (QTest::currentTestFailed())
            return;
        ScanField* field = desk()->scanField();

        scannerTypes(card, Qt::Key_Return);
        QVERIFY(settled());
        QCOMPARE(desk()->patronPanel()->nameLabel()->text(), QStringLiteral("Visit Reader"));
        for (const std::string& barcode : barcodes)
            scannerTypes(barcode, Qt::Key_Return);
        QVERIFY(settled());
        QStringList lines = sessionLines(desk());
        QCOMPARE(lines.size(), 4);
        // The newest line comes first, so index 0 is the fourth scan and 1 to 3 are the lends of
        // barcodes[2], [1] and [0].
        QVERIFY2(lines[0].startsWith(QStringLiteral("Refused · ")) && lines[0].contains(QStringLiteral("3 books")),
            qPrintable(lines[0]));
        for (int i = 1; i < 4; ++i)
            QVERIFY2(lines[i].startsWith(QStringLiteral("Checked out · ")), qPrintable(lines[i]));
        QCOMPARE(openLends(card), 3);

        // Undo reaches past the refusal, which changed nothing, to the last lend made. That is
        // barcodes[2], so barcodes[0] and [1] stay out for the steps below.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(settled());
        QVERIFY2(sessionLines(desk())[0].startsWith(QStringLiteral("Undone · ")), qPrintable(sessionLines(desk())[0]));
        QCOMPARE(openLends(card), 2);

        // F3 turns the next scan into a return although a patron is at the desk, where a plain
        // scan would lend.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        scannerTypes(barcodes[0], Qt::Key_Return);
        QVERIFY(settled());
        QVERIFY2(
            sessionLines(desk())[0].startsWith(QStringLiteral("Checked in · ")), qPrintable(sessionLines(desk())[0]));
        QCOMPARE(openLends(card), 1);

        // F4 does the same for a renewal. Only barcodes[1] is still out, so the library's first
        // lend below must be this one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        scannerTypes(barcodes[1], Qt::Key_Tab);
        QVERIFY(settled());
        QVERIFY2(sessionLines(desk())[0].startsWith(QStringLiteral("Renewed · ")), qPrintable(sessionLines(desk())[0]));
        const sbtest::Reply lend = m_trip->api().get("/api/admin/desk/lookup/" + card, m_admin);
        QCOMPARE(lend.body["data"]["lends"][0]["renewals"].get<int>(), 1);
        // Four scans, the undo, the return and the renewal each have a line: 4 + 1 + 1 + 1 = 7.
        // The undo adds its own line and does not remove that of the lend.
        QCOMPARE(sessionLines(desk()).size(), 7);
        QCOMPARE(QApplication::focusWidget(), field);
        QVERIFY(field->text().isEmpty());
    }

    // A reader's hold on a title whose copies are all out: the return that readies it
    // names the reader and the last day; the reader at the desk next is refused that
    // copy with the library's reason, and its reader gets it with one scan.
    void aReturnReadiesAHoldThatOnlyItsReaderBorrows()
    {
        const Reader lender = newReader("Lending Reader");
        const Reader holder = newReader("Holding Reader");
        // The lender takes every copy before the hold is placed, so the hold has to wait and the
        // first return is what readies it.
        const auto [slug, barcodes] = lendEveryCopy(lender.card);
        QVERIFY(!barcodes.empty());
        const sbtest::Reply placed = m_trip->api().post("/api/books/" + slug + "/holds", Json::object(), holder.token);
        QCOMPARE(placed.status, 201);
        openDesk();
        if (QTest::currentTestFailed())
            return;

        scannerTypes(barcodes[0], Qt::Key_Return);  // no patron at the desk: a return
        QVERIFY(settled());
        QTRY_VERIFY(desk()->holdBanner()->isVisible());
        const sbtest::Reply held = m_trip->api().get("/api/admin/holds?page=1&book=" + slug, m_admin);
        const std::string until = held.body["data"]["data"][0]["pickup_until"].get<std::string>();
        // The expected day is built from the library's own answer, so the test needs no knowledge
        // of how long a copy is kept.
        const QString untilText = longDate(QDate::fromString(QString::fromStdString(until), Qt::ISODate));
        const QString banner = desk()->holdBanner()->text();
        QVERIFY2(banner.startsWith(
                     QStringLiteral("Hold ready for Holding Reader (card %1)").arg(QString::fromStdString(holder.card)))
                && banner.contains(QStringLiteral("keep until ") + untilText),
            qPrintable(banner));
        QVERIFY2(sessionLines(desk())[0].contains(QStringLiteral("hold ready for Holding Reader")),
            qPrintable(sessionLines(desk())[0]));

        // The lender again at the desk: the library refuses them the copy kept for the holder.
        const sbtest::Reply refusal
            = m_trip->api().post("/api/admin/desk/checkout", {{"patron", lender.card}, {"item", barcodes[0]}}, m_admin);
        // The same checkout is first tried directly, to learn the library's wording. Being refused
        // it lends nothing, so the desk's scan below meets the same state and must show the same
        // reason.
        QCOMPARE(refusal.status, 422);
        scannerTypes(lender.card, Qt::Key_Return);
        scannerTypes(barcodes[0], Qt::Key_Return);
        QVERIFY(settled());
        QVERIFY2(sessionLines(desk())[0].startsWith(QStringLiteral("Refused · "))
                && sessionLines(desk())[0].contains(QString::fromStdString(refusal.firstError())),
            qPrintable(sessionLines(desk())[0]));

        // Ends the lender's visit, so that the holder's card starts one of its own.
        QVERIFY(m_trip->click(QStringLiteral("Next patron")));
        scannerTypes(holder.card, Qt::Key_Return);
        QVERIFY(settled());
        // Scanning the card alone must lend nothing, even with a copy set aside; the single lend
        // counted at the end then comes from the scan of the copy.
        QVERIFY(openLends(holder.card) == 0);
        scannerTypes(barcodes[0], Qt::Key_Return);
        QVERIFY(settled());
        QVERIFY2(
            sessionLines(desk())[0].startsWith(QStringLiteral("Checked out · ")), qPrintable(sessionLines(desk())[0]));
        QCOMPARE(openLends(holder.card), 1);
        const sbtest::Reply after = m_trip->api().get("/api/admin/holds?page=1&book=" + slug, m_admin);
        // The lend must also close the hold, or the copy would still count as kept for the reader
        // who already has it.
        QCOMPARE(after.body["data"]["data"][0]["status"].get<std::string>(), std::string("fulfilled"));
    }

    // The administration's Return, taken back with the message's Undo: the lend is open
    // again in the library. When the copy went to a waiting hold meanwhile, the library's
    // refusal is shown and the lend stays returned.
    void aReturnInTheLendsListIsUndone_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("nobody waits") << false;
        QTest::newRow("a reader waits") << true;
    }
    void aReturnInTheLendsListIsUndone()
    {
        QFETCH(bool, held);
        const Reader lender = newReader("Returning Reader");
        const auto [slug, barcodes] = lendEveryCopy(lender.card);
        QVERIFY(!barcodes.empty());
        // Placed while every copy is out, so the copy returned below goes to this hold and is no
        // longer free when Undo is pressed.
        if (held) {
            const Reader holder = newReader("Waiting Reader");
            QCOMPARE(m_trip->api().post("/api/books/" + slug + "/holds", Json::object(), holder.token).status, 201);
        }
        const sbtest::Reply found = m_trip->api().get("/api/admin/desk/lookup/" + lender.card, m_admin);
        // Any of the lender's lends would do; this id picks both the row whose button is pressed
        // and the lend asked about afterwards.
        const std::string lendId = std::to_string(found.body["data"]["lends"][0]["id"].get<int>());
        QVERIFY(m_trip->signInAsAdmin());
        QVERIFY(m_trip->clickSidebar(QStringLiteral("Lends")));
        QVERIFY(m_trip->waitForPath(QStringLiteral("/admin/lends")));
        QVERIFY(m_trip->pressRowButton(QString::fromStdString(lendId), QStringLiteral("Return")));
        QVERIFY(m_trip->click(QStringLiteral("Yes")));
        UndoSnackbar* undo = nullptr;
        // The message appears only after the confirmed return, so it is searched for until it
        // exists and is visible. The pointer found by the last try is the one clicked below.
        QVERIFY(QTest::qWaitFor(
            [&] { return (undo = m_trip->app().findChild<UndoSnackbar*>()) && undo->isVisible(); }, 15000));
        const auto returned = [&] {
            return m_trip->api().get("/api/admin/lends/" + lendId, m_admin).body["data"]["returned"].get<bool>();
        };
        // The library must hold the return before Undo is pressed. Otherwise the later wait for a
        // lend that is not returned could succeed at once, without any undo.
        QVERIFY(QTest::qWaitFor(returned, 10000));
        QTest::mouseClick(undo->undoButton(), Qt::LeftButton);
        if (!held) {
            QVERIFY(QTest::qWaitFor([&] { return !returned(); }, 10000));
            // The reopened lend belongs to the same reader again, so the count is back to all
            // copies of the book.
            QCOMPARE(openLends(lender.card), int(barcodes.size()));
        } else {
            // The refusal is awaited first, so the check after it sees the library's final state
            // and not one from before the undo was answered.
            QVERIFY(QTest::qWaitFor(
                [&] { return m_trip->cards().join(QLatin1Char('|')).contains(QStringLiteral("set aside")); }, 10000));
            QVERIFY(returned());
        }
    }
};

// The tests need real widgets, focus and key events, so they run with a full application object.
QTEST_MAIN(DeskJourneysTest)
#include "tst_desk_journeys.moc"
