// The circulation desk against a small lending library behind the fake server: scans
// typed as a scanner types them (a burst of keys ending in Enter or Tab, faster than
// the library answers), a patron's whole visit, patrons found by typed words, and the
// desk shown only by a library that offers circulation.
#include "app/my_app.h"
#include "app_under_test.h"
#include "core/helper/long_date.h"
#include "cubit/circulation/circulation_desk.h"
#include "database/desk_sound_setting.h"
#include "desk_under_test.h"
#include "fake_circulation.h"
#include "fake_server.h"
#include "routes/router.h"
#include "ui/pages/admin/circulation/circulation_desk_screen.h"
#include "ui/pages/admin/circulation/desk_sounds.h"
#include "ui/pages/admin/circulation/patron_panel.h"
#include "ui/pages/admin/circulation/scan_field.h"
#include "ui/print/print_items.h"
#include "ui/print/print_memory.h"
#include "ui/theme/theme.h"
#include "ui/widgets/dialog/question_dialog.h"
#include "ui/widgets/sidebar/sidebar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <atomic>

using uitest::scannerTypes;
using uitest::sessionLines;

namespace {

// Enough scans to pile up behind a slow library, and fewer than the 50 loans the burst test
// allows, so none is refused for the limit.
constexpr int manyScans = 30;

std::string barcode(int n)
{
    // Pads the number with zeros to seven digits: 1 becomes C0000001 and 30 becomes C0000030.
    // Patron cards in these tests start with P instead.
    return QStringLiteral("C%1").arg(n, 7, 10, QLatin1Char('0')).toStdString();
}

std::string title(int n)
{
    return "Book number " + std::to_string(n);
}

// The window is owned here; the desk is a plain pointer to a screen inside it and must not be used
// after the window has gone or left that screen.
struct OpenDesk {
    std::unique_ptr<MyApp> app;
    CirculationDeskScreen* desk = nullptr;
};

// Opens the window at the desk and waits until it is active. If either fails, desk stays null, so
// a test needs to check only open.desk.
OpenDesk openDesk(FakeServer& server, QSize size = QSize(1280, 800))
{
    OpenDesk open{uitest::openApp(server, QStringLiteral("/admin/desk"), size)};
    if (!open.app)
        return open;
    // Keys go to the widget with the keyboard focus, and Qt reports such a widget only while a
    // window of the application is active.
    open.app->activateWindow();
    if (!QTest::qWaitForWindowActive(open.app.get()))
        return open;
    open.desk = uitest::currentInner<CirculationDeskScreen>(*open.app);
    return open;
}

// The keys a person presses (F2, Ctrl+Z) into whatever has the keyboard.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Something must have the focus at this point; the tests wait for the scan field to get it
    // before their first key.
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// Waits up to 20 seconds for all queued scans to be answered, running the event loop meanwhile. It
// returns false on a timeout, so the result belongs inside QVERIFY.
bool settled(const CirculationDeskScreen* desk)
{
    return QTest::qWaitFor([desk] { return desk->desk().pending() == 0; }, 20000);
}

}  // namespace

class CirculationDeskTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The run starts from an empty session store and with the sounds off, so settings left on
        // the machine do not decide the results.
        useEmptySessionStore();
        storeDeskSoundsOn(false);
    }

    // First: the later tests may play sounds.
    void theSoundsLoadTheirModuleOnlyWhenOneIsPlayed();
    void scannerBurstsLendAndReturnEveryScanOnce_data();
    void scannerBurstsLendAndReturnEveryScanOnce();
    void aVisitLendsRefusesUndoesReturnsAndRenews();
    void typedWordsFindPatrons();
    void aFailedScanIsALineAndTheNextOneStillGoes();
    void aRefusedReturnOrRenewalIsALine_data();
    void aRefusedReturnOrRenewalIsALine();
    void aCheckInThatReadiesAHoldCannotBeMissedAndLendsOnlyToItsReader();
    void anEndedSessionSendsNothingMore();
    void theDeskIsShownOnlyWhenTheLibraryOffersIt_data();
    void theDeskIsShownOnlyWhenTheLibraryOffersIt();
};

namespace {
// On Linux this file lists what is mapped into the running process, so a loaded shared library
// appears there by name. If it cannot be opened the answer is false, and the checks at the end of
// the sound test fail.
bool mapped(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}
}  // namespace

void CirculationDeskTest::theSoundsLoadTheirModuleOnlyWhenOneIsPlayed()
{
    // Qt Multimedia and its audio libraries are not part of every start.
    QVERIFY(!mapped("libQt6Multimedia"));
    // The setting is on just while the object is made. The object keeps what it read then, so it
    // still plays below although the stored setting is off again.
    storeDeskSoundsOn(true);
    DeskSounds sounds;
    storeDeskSoundsOn(false);
    // Making the object with sounds on must not load the module yet; playing the first sound does.
    QVERIFY(!mapped("libQt6Multimedia"));
    // This machine has no sound device: nothing plays and nothing is said, but the
    // player was found and asked.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*desk sounds.*")));
    sounds.playResult();
    sounds.playHoldReady();
    // Both must be there now: the desk's own sound module and the Qt library it brings with it.
    QVERIFY(mapped("silverbrook-desk-sounds"));
    QVERIFY(mapped("libQt6Multimedia"));
}

void CirculationDeskTest::scannerBurstsLendAndReturnEveryScanOnce_data()
{
    QTest::addColumn<Qt::Key>("end");
    QTest::newRow("Enter") << Qt::Key_Return;
    // Tab normally moves the focus to the next widget, so this row shows that the field takes the
    // key as the end of a scan and keeps the keyboard.
    QTest::newRow("Tab") << Qt::Key_Tab;
}

void CirculationDeskTest::scannerBurstsLendAndReturnEveryScanOnce()
{
    QFETCH(Qt::Key, end);
    FakeServer server;
    FakeCirculation library;
    // Above the 30 books lent here, so the loan limit plays no part.
    library.maxLoans = 50;
    library.delayMs = 4;  // slower than the scanner: the scans queue up
    library.addPatron(7, "Ada Reader", "ada@example.org", "P0000007");
    for (int n = 1; n <= manyScans; ++n)
        library.addCopy(barcode(n), title(n));
    library.serveFrom(server);
    // The window is declared last and therefore destroyed first, while the library and the server
    // it talks to still exist.
    OpenDesk open = openDesk(server);
    QVERIFY(open.desk);
    ScanField* field = open.desk->scanField();
    QTRY_COMPARE(QApplication::focusWidget(), field);

    // A card, then thirty books for that patron, in one burst.
    scannerTypes("P0000007", end);
    // The field must be empty as soon as the ending key is typed, without waiting for the library;
    // otherwise the next code would be added to this one.
    QVERIFY(field->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), field);
    // No wait between scans: all thirty are typed while earlier ones are still unanswered, and the
    // patron's own lookup may be among those.
    for (int n = 1; n <= manyScans; ++n) {
        scannerTypes(barcode(n), end);
        QVERIFY2(field->text().isEmpty(), qPrintable(field->text()));
        QCOMPARE(QApplication::focusWidget(), field);
    }
    QVERIFY(open.desk->desk().pending() > 1);  // the burst outran the library
    QVERIFY(settled(open.desk));
    // One line per book; the scan of the patron's card adds none.
    QCOMPARE(open.desk->sessionList()->count(), manyScans);
    // A copy taken at this moment; the counts after the returns are held in a second one.
    const FakeCirculation::Counts lent = library.counts();
    // The total of 30 together with exactly one check-out per barcode rules out both a lost scan
    // and one sent twice.
    QCOMPARE(lent.checkoutRequests, manyScans);
    for (int n = 1; n <= manyScans; ++n)
        QCOMPARE(lent.checkouts.at(barcode(n)), 1);
    const QStringList lines = sessionLines(open.desk);
    for (int i = 0; i < manyScans; ++i) {  // newest first
        const QString expected
            = QStringLiteral("Checked out · %1 · Ada Reader · due ").arg(QString::fromStdString(title(manyScans - i)));
        QVERIFY2(lines[i].startsWith(expected), qPrintable(lines[i]));
    }
    // The library's record and the list on the patron's panel have to agree.
    QCOMPARE(library.onLoanTo(7), manyScans);
    QCOMPARE(open.desk->patronPanel()->lendList()->count(), manyScans);
    QCOMPARE(QApplication::focusWidget(), field);

    // The desk is free again; the same thirty come back as a pile of returns.
    QTest::mouseClick(open.desk->findChild<QAbstractButton*>(QStringLiteral("deskNextPatron")), Qt::LeftButton);
    // With no patron at the desk, scanning a lent copy is taken as a return; no mode key is
    // pressed for it.
    QVERIFY(!open.desk->desk().patron());
    QCOMPARE(QApplication::focusWidget(), field);
    for (int n = 1; n <= manyScans; ++n) {
        scannerTypes(barcode(n), end);
        QVERIFY(field->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), field);
    }
    QVERIFY(settled(open.desk));
    // The next patron does not clear the session list: 30 check-outs and 30 returns make 60 lines.
    QCOMPARE(open.desk->sessionList()->count(), 2 * manyScans);
    const FakeCirculation::Counts returned = library.counts();
    QCOMPARE(returned.checkinRequests, manyScans);
    // Still the 30 from before: no return was sent as a check-out.
    QCOMPARE(returned.checkoutRequests, manyScans);
    for (int n = 1; n <= manyScans; ++n)
        QCOMPARE(returned.checkins.at(barcode(n)), 1);
    QCOMPARE(library.onLoanTo(7), 0);
    QVERIFY2(
        sessionLines(open.desk).first().startsWith(
            QStringLiteral("Checked in · %1 · Ada Reader · returned").arg(QString::fromStdString(title(manyScans)))),
        qPrintable(sessionLines(open.desk).first()));
    QCOMPARE(QApplication::focusWidget(), field);
}

void CirculationDeskTest::aVisitLendsRefusesUndoesReturnsAndRenews()
{
    FakeServer server;
    FakeCirculation library;
    // Four copies against a limit of three, so the fourth scan is the one refused.
    library.maxLoans = 3;
    library.addPatron(7, "Ada Reader", "ada@example.org", "P0000007");
    for (int n = 1; n <= 4; ++n)
        library.addCopy(barcode(n), title(n));
    library.serveFrom(server);
    storeDeskSoundsOn(true);  // this machine has no sound device: nothing plays, nothing is said
    OpenDesk open = openDesk(server);
    // Put back at once, so a check failing further down cannot leave the sounds on for later
    // tests. The desk keeps the setting it was opened with, as isOn() confirms.
    storeDeskSoundsOn(false);
    QVERIFY(open.desk);
    QVERIFY(open.desk->sounds().isOn());
    ScanField* field = open.desk->scanField();
    QTRY_COMPARE(QApplication::focusWidget(), field);

    scannerTypes("P0000007", Qt::Key_Return);
    // The panel shows the patron only after the library has answered the card.
    QVERIFY(settled(open.desk));
    QCOMPARE(open.desk->patronPanel()->nameLabel()->text(), QStringLiteral("Ada Reader"));
    for (int n = 1; n <= 4; ++n)
        scannerTypes(barcode(n), Qt::Key_Return);
    QVERIFY(settled(open.desk));
    QStringList lines = sessionLines(open.desk);
    // Three check-outs and one refusal; the refusal stands on top because the newest line comes
    // first.
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[0].startsWith(QStringLiteral("Refused · Book number 4 · Ada Reader · C0000004 · Ada Reader already "
                                                "has 3 books")),
        qPrintable(lines[0]));
    QCOMPARE(library.onLoanTo(7), 3);
    // isVisibleTo asks whether the label would show if the desk does, so the answer rests on the
    // label and its parents up to the desk.
    QVERIFY(open.desk->patronPanel()->blockLabel()->isVisibleTo(open.desk));
    QVERIFY(open.desk->patronPanel()->blockLabel()->text().contains(QStringLiteral("Has 3 books out")));

    // Ctrl+Z takes back the last check-out (the third book), not the refusal.
    press(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(settled(open.desk));
    QVERIFY2(sessionLines(open.desk)[0].startsWith(
                 QStringLiteral("Undone · Book number 3 · Ada Reader · Check-out taken back")),
        qPrintable(sessionLines(open.desk)[0]));
    // Undoing is a check-in at the library, so copy 3 is counted there once and the patron's loans
    // drop from 3 to 2.
    QCOMPARE(library.counts().checkins.at(barcode(3)), 1);
    QCOMPARE(library.onLoanTo(7), 2);
    QCOMPARE(open.desk->patronPanel()->lendList()->count(), 2);
    // With two of three loans the patron may borrow again, so the block has to go without the card
    // being scanned anew.
    QVERIFY(!open.desk->patronPanel()->blockLabel()->isVisibleTo(open.desk));

    // F3: the first book comes back.
    press(Qt::Key_F3);
    // The patron is still at the desk, so from here it is the mode, not the missing patron, that
    // makes a scan a return.
    QCOMPARE(open.desk->desk().mode(), DeskMode::CheckIn);
    QCOMPARE(open.desk->findChild<QLabel*>(QStringLiteral("deskMode"))->text(), QStringLiteral("Mode: Check in"));
    QCOMPARE(QApplication::focusWidget(), field);
    scannerTypes(barcode(1), Qt::Key_Return);
    QVERIFY(settled(open.desk));
    QVERIFY2(
        sessionLines(open.desk)[0].startsWith(QStringLiteral("Checked in · Book number 1 · Ada Reader · returned")),
        qPrintable(sessionLines(open.desk)[0]));

    // F4: the second is renewed, due four weeks from today.
    press(Qt::Key_F4);
    QCOMPARE(open.desk->desk().mode(), DeskMode::Renew);
    scannerTypes(barcode(2), Qt::Key_Tab);
    QVERIFY(settled(open.desk));
    // The date is written in English whatever the machine's locale, to match the desk's text.
    const QString due
        = QLocale(QLocale::English).toString(QDate::currentDate().addDays(28), QStringLiteral("d MMMM yyyy"));
    // The whole line is compared, since the date after the renewal is known.
    QCOMPARE(sessionLines(open.desk)[0], QStringLiteral("Renewed · Book number 2 · Ada Reader · due ") + due);
    // Three were lent, one was taken back and one returned, which leaves the renewed book.
    QCOMPARE(library.onLoanTo(7), 1);
    // Three check-outs, a refusal, an undo, a return and a renewal. The undo adds a line of its
    // own and does not remove the one it takes back.
    QCOMPARE(open.desk->sessionList()->count(), 7);
    QCOMPARE(QApplication::focusWidget(), field);
    QVERIFY(field->text().isEmpty());
    QVERIFY(uitest::cardTexts(open.app.get()).isEmpty());  // results are lines, never cards

    // The visit's receipt: the returned book, the renewed one with its new due date; the
    // check-out taken back and the refusal are not on it.
    const Receipt receipt = open.desk->batchReceipt();
    QCOMPARE(receipt.patronName, QStringLiteral("Ada Reader"));
    QCOMPARE(receipt.patronCard, QStringLiteral("P0000007"));
    // The returned book has no due date, so it carries an empty QDate and true; the renewed one
    // carries its new date and false.
    const QList<Receipt::Line> expected{
        {QString::fromStdString(title(1)), QString::fromStdString(barcode(1)), QDate(), true},
        {QString::fromStdString(title(2)), QString::fromStdString(barcode(2)), QDate::currentDate().addDays(28),
            false}};
    QCOMPARE(receipt.lines, expected);

    // With the setting on, the next patron prints this one's receipt: with no receipt printer
    // chosen yet, the print dialog asks for one.
    PrintMemory::setReceiptAfterEveryPatron(true);
    // The watch runs before the click because a modal dialog can hold the test inside the click
    // until it is closed. The timer still fires then, notes the dialog and rejects it, so nothing
    // is printed.
    bool asked = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&asked] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QPrintDialog*>(top); dialog && dialog->isVisible()) {
                asked = true;
                dialog->reject();
            }
    });
    watch.start(50);
    QTest::mouseClick(open.desk->findChild<QPushButton*>(QStringLiteral("deskNextPatron")), Qt::LeftButton);
    // Switched off before the checks, which can leave the test early and would otherwise pass the
    // setting on to later tests.
    PrintMemory::setReceiptAfterEveryPatron(false);
    QTRY_VERIFY(asked);
    // Closing the print dialog does not keep the old visit: the patron is gone and the next
    // receipt starts empty.
    QVERIFY(!open.desk->desk().patron());
    QVERIFY(open.desk->batchReceipt().lines.isEmpty());
}

void CirculationDeskTest::typedWordsFindPatrons()
{
    FakeServer server;
    FakeCirculation library;
    // "Ada" fits both patrons while "lovelace@" fits one, which gives the two kinds of search
    // below.
    library.addPatron(7, "Ada Reader", "ada@example.org", "P0000007");
    library.addPatron(8, "Ada Lovelace", "lovelace@example.org", "P0000008");
    library.addCopy(barcode(1), title(1));
    library.serveFrom(server);
    OpenDesk open = openDesk(server);
    QVERIFY(open.desk);
    ScanField* field = open.desk->scanField();
    QTRY_COMPARE(QApplication::focusWidget(), field);

    // One e-mail: that patron at once.
    QTest::keyClicks(field, QStringLiteral("lovelace@"));
    press(Qt::Key_Return);
    QVERIFY(settled(open.desk));
    QCOMPARE(open.desk->patronPanel()->nameLabel()->text(), QStringLiteral("Ada Lovelace"));

    // A name two patrons share: a pick list, and the book scanned meanwhile waits for the choice.
    QTest::keyClicks(field, QStringLiteral("Ada"));
    press(Qt::Key_Return);
    QuestionDialog* dialog = nullptr;
    // The dialog appears only after the library has answered, so the search for it is repeated on
    // each try and the pointer is set by the try that succeeds.
    QTRY_VERIFY((dialog = open.app->findChild<QuestionDialog*>()) && dialog->isVisible());
    auto* choices = dialog->findChild<QListWidget*>(QStringLiteral("deskPatronChoices"));
    QCOMPARE(choices->count(), 2);
    // Handed straight to the desk and not typed, because the open dialog has the keyboard.
    open.desk->desk().scan(QString::fromStdString(barcode(1)));
    QVERIFY(open.desk->desk().choosing());
    // Nothing may be sent yet: until the choice is made, it is not known who the book is for.
    QCOMPARE(library.counts().checkoutRequests, 0);
    choices->setCurrentRow(0);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QVERIFY(settled(open.desk));
    // The waiting book goes to the patron just chosen and not to Ada Lovelace, who was at the desk
    // before.
    QCOMPARE(open.desk->patronPanel()->nameLabel()->text(), QStringLiteral("Ada Reader"));
    QCOMPARE(library.counts().checkouts.at(barcode(1)), 1);
    QCOMPARE(library.onLoanTo(7), 1);
    // The focus comes back to the field some time after the dialog closes, so it is waited for
    // before the next words are typed.
    QTRY_COMPARE(QApplication::focusWidget(), field);

    // Words that fit nobody: a refusal line, and the patron stays.
    QTest::keyClicks(field, QStringLiteral("Nobody"));
    press(Qt::Key_Return);
    QVERIFY(settled(open.desk));
    QVERIFY2(sessionLines(open.desk)[0].contains(QStringLiteral("Nothing has the code “Nobody”")),
        qPrintable(sessionLines(open.desk)[0]));
    QCOMPARE(open.desk->patronPanel()->nameLabel()->text(), QStringLiteral("Ada Reader"));
}

void CirculationDeskTest::aFailedScanIsALineAndTheNextOneStillGoes()
{
    FakeServer server;
    FakeCirculation library;
    library.addCopy(barcode(1), title(1));
    library.addPatron(7, "Ada Reader", "ada@example.org", "P0000007");
    // The copy is on loan and no patron is scanned, so the scan that gets through is a return.
    library.lend(barcode(1), 7, QDate::currentDate().addDays(3));
    // The library answers everything but the first lookup, which finds it too busy.
    std::atomic<int> lookups = 0;
    server.setResponder([&library, &lookups](const RecordedRequest& request) {
        // The counter is touched only for lookups, because the path is tested first. It gives its
        // old value, so 0 marks the first lookup and later ones go to the library.
        if (request.path.startsWith("/api/admin/desk/lookup/") && lookups++ == 0)
            return ScriptedReply::json(503, R"({"meta":{"message":"The library is busy: try again in a moment."}})");
        return library.answer(request);
    });
    OpenDesk open = openDesk(server);
    QVERIFY(open.desk);
    QTRY_COMPARE(QApplication::focusWidget(), open.desk->scanField());
    // The same code twice in a row: the first meets the busy answer, and the second must neither
    // be held up by it nor be dropped as a repeat.
    scannerTypes(barcode(1), Qt::Key_Return);
    scannerTypes(barcode(1), Qt::Key_Return);
    QVERIFY(settled(open.desk));
    const QStringList lines = sessionLines(open.desk);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[1].startsWith(QStringLiteral("Refused · C0000001 · The library is busy")), qPrintable(lines[1]));
    QVERIFY2(lines[0].startsWith(QStringLiteral("Checked in · Book number 1 · Ada Reader · returned")),
        qPrintable(lines[0]));
    // One check-in for two scans: the failed one is not sent again behind the user's back.
    QCOMPARE(library.counts().checkins.at(barcode(1)), 1);
}

// A return that another reader waits for: the banner and the line name the reader and
// the last day; the reader at the desk after it is refused that copy, its reader sees
// it among their ready holds and gets it lent with one scan.
void CirculationDeskTest::aRefusedReturnOrRenewalIsALine_data()
{
    QTest::addColumn<Qt::Key>("modeKey");
    QTest::addColumn<DeskMode>("mode");
    // Each row pairs a key with the mode it must switch to; the test then runs the same two scans
    // in that mode.
    QTest::newRow("check in") << Qt::Key_F3 << DeskMode::CheckIn;
    QTest::newRow("renew") << Qt::Key_F4 << DeskMode::Renew;
}

// The library's reason stands in the line, and the desk goes on with the next scan.
void CirculationDeskTest::aRefusedReturnOrRenewalIsALine()
{
    QFETCH(Qt::Key, modeKey);
    QFETCH(DeskMode, mode);
    FakeServer server;
    FakeCirculation library;
    library.addPatron(7, "Ada Reader", "ada@example.org", "P0000007");
    library.addCopy(barcode(1), title(1));
    library.addCopy(barcode(2), title(2));
    // Copy 2 is lent and copy 1 is not, so the first scan is refused and the second succeeds in
    // either mode.
    library.lend(barcode(2), 7, QDate::currentDate().addDays(3));
    library.serveFrom(server);
    OpenDesk open = openDesk(server);
    QVERIFY(open.desk);
    QTRY_COMPARE(QApplication::focusWidget(), open.desk->scanField());
    press(modeKey);
    QCOMPARE(open.desk->desk().mode(), mode);
    // Both are typed before the first answer is awaited, so the refusal comes while the next scan
    // may already be queued.
    scannerTypes(barcode(1), Qt::Key_Return);  // on the shelf, not on loan
    scannerTypes(barcode(2), Qt::Key_Return);
    QVERIFY(settled(open.desk));
    const QStringList lines = sessionLines(open.desk);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[1], QStringLiteral("Refused · C0000001 · This copy is not on loan."));
    // The same scan ends as a return or a renewal depending on the row, and the start of its line
    // tells which.
    QVERIFY2(lines[0].startsWith(mode == DeskMode::CheckIn ? QStringLiteral("Checked in · Book number 2")
                                                           : QStringLiteral("Renewed · Book number 2")),
        qPrintable(lines[0]));
}

void CirculationDeskTest::aCheckInThatReadiesAHoldCannotBeMissedAndLendsOnlyToItsReader()
{
    FakeServer server;
    FakeCirculation library;
    library.addCopy(barcode(1), title(1));
    library.addPatron(7, "Ada Reader", "ada@example.org", "P0000007");
    library.addPatron(8, "Ben Holder", "ben@example.org", "P0000008");
    // The copy is out with patron 7 when patron 8 asks for it, so it is the return below that
    // makes the hold ready.
    library.lend(barcode(1), 7, QDate::currentDate().addDays(3));
    library.placeHold(barcode(1), 8);
    library.serveFrom(server);
    OpenDesk open = openDesk(server);
    QVERIFY(open.desk);
    QTRY_COMPARE(QApplication::focusWidget(), open.desk->scanField());
    QLabel* banner = open.desk->holdBanner();
    QVERIFY(!banner->isVisible());

    scannerTypes(barcode(1), Qt::Key_Return);
    QVERIFY(settled(open.desk));
    // The test works out the last day itself, seven days from today, and writes it with the helper
    // longDate.
    const QString until = longDate(QDate::currentDate().addDays(7));
    QTRY_VERIFY(banner->isVisible());
    QCOMPARE(banner->text(),
        QStringLiteral("Hold ready for Ben Holder (card P0000008): put Book number 1 on the hold shelf, keep until %1.")
            .arg(until));
    // The warning must stand out as well as be worded: the banner carries the attention role, and
    // the session line below has the attention colour behind it.
    QCOMPARE(banner->property("role").toString(), QStringLiteral("attention"));
    const QListWidgetItem* line = open.desk->sessionList()->item(0);
    QVERIFY2(line->text().contains(QStringLiteral("hold ready for Ben Holder, keep until ") + until),
        qPrintable(line->text()));
    QCOMPARE(line->background().color(), Theme::color::of(Theme::color::attention));

    // The next reader cannot take the copy kept for Ben; the banner stays for their visit.
    scannerTypes("P0000007", Qt::Key_Return);
    scannerTypes(barcode(1), Qt::Key_Return);
    QVERIFY(settled(open.desk));
    QVERIFY2(sessionLines(open.desk)[0].startsWith(QStringLiteral("Refused · Book number 1 · Ada Reader")),
        qPrintable(sessionLines(open.desk)[0]));
    QVERIFY(sessionLines(open.desk)[0].contains(QStringLiteral("set aside for Ben Holder's hold")));
    QVERIFY(banner->isVisible());
    // The return took the loan off patron 7, and the refusal did not put it back.
    QCOMPARE(library.onLoanTo(7), 0);

    auto* next = open.desk->findChild<QPushButton*>(QStringLiteral("deskNextPatron"));
    // The banner outlasts another patron's card and scan; the button for the next patron is what
    // takes it down.
    next->click();
    QVERIFY(!banner->isVisible());
    scannerTypes("P0000008", Qt::Key_Return);
    QVERIFY(settled(open.desk));
    // The panel's list shows ready holds along with loans. The texts are collected first so that a
    // failure can print them all.
    auto* held = open.desk->patronPanel()->findChild<QListWidget*>(QStringLiteral("deskPatronLends"));
    QStringList heldLines;
    for (int i = 0; i < held->count(); ++i)
        heldLines.append(held->item(i)->text());
    QVERIFY2(heldLines.contains(
                 QStringLiteral("Hold ready: Book number 1 (C0000001) · keep until %1 · scan the copy to lend it")
                     .arg(until)),
        qPrintable(heldLines.join(QLatin1Char('|'))));
    // The very copy refused to patron 7 is lent here with one scan, because the hold is patron
    // 8's.
    scannerTypes(barcode(1), Qt::Key_Return);
    QVERIFY(settled(open.desk));
    QVERIFY2(sessionLines(open.desk)[0].startsWith(QStringLiteral("Checked out · Book number 1 · Ben Holder · due")),
        qPrintable(sessionLines(open.desk)[0]));
    QCOMPARE(library.onLoanTo(8), 1);
}

void CirculationDeskTest::anEndedSessionSendsNothingMore()
{
    FakeServer server;
    FakeCirculation library;
    for (int n = 1; n <= 5; ++n)
        library.addCopy(barcode(n), title(n));
    library.addPatron(7, "Ada Reader", "ada@example.org", "P0000007");
    std::atomic<int> checkouts = 0;
    server.setResponder([&library, &checkouts](const RecordedRequest& request) {
        // Counts the check-outs that reach the server: the first sees 0 and goes to the library,
        // the second sees 1 and gets the 401, which the library does not count.
        if (request.path == "/api/admin/desk/checkout" && checkouts++ == 1)
            return ScriptedReply::json(401, R"({"meta":{"message":"Unauthenticated."}})");
        return library.answer(request);
    });
    OpenDesk open = openDesk(server);
    QVERIFY(open.desk);
    // Leaving for the login page can destroy the screen; a QPointer turns null then, where a plain
    // pointer would dangle.
    QPointer<CirculationDeskScreen> desk = open.desk;
    QTRY_COMPARE(QApplication::focusWidget(), desk->scanField());
    scannerTypes("P0000007", Qt::Key_Return);
    for (int n = 1; n <= 5; ++n)
        scannerTypes(barcode(n), Qt::Key_Return);
    QTRY_COMPARE(open.app->router().currentPath(), QStringLiteral("/auth/login"));
    // Time for a check-out still in the queue to be sent, if the desk wrongly went on.
    QTest::qWait(200);
    // The first book was lent, the second met the ended session, the rest were never sent.
    QCOMPARE(checkouts.load(), 2);
    QCOMPARE(library.counts().checkoutRequests, 1);
    QCOMPARE(library.onLoanTo(7), 1);
}

void CirculationDeskTest::theDeskIsShownOnlyWhenTheLibraryOffersIt_data()
{
    QTest::addColumn<ScriptedReply>("capabilities");
    QTest::addColumn<bool>("shown");
    // Of the four answers, a 200 that gives circulation as 1 is the one that shows the desk; zero,
    // a 404 and a 500 all leave it hidden.
    QTest::newRow("circulation 1") << ScriptedReply::json(200, R"({"data":{"circulation":1}})") << true;
    QTest::newRow("circulation 0") << ScriptedReply::json(200, R"({"data":{"circulation":0}})") << false;
    QTest::newRow("not offered (404)") << ScriptedReply::json(404, R"({"meta":{"message":"Not found"}})") << false;
    QTest::newRow("unreachable answer (500)") << ScriptedReply::json(500, R"({"meta":{"message":"down"}})") << false;
}

void CirculationDeskTest::theDeskIsShownOnlyWhenTheLibraryOffersIt()
{
    QFETCH(ScriptedReply, capabilities);
    QFETCH(bool, shown);
    FakeServer server;
    // The reply is captured by value, since the server keeps the function. Other requests get an
    // empty page, so the administration screens can load.
    server.setResponder([capabilities](const RecordedRequest& request) {
        if (request.path == "/api/capabilities")
            return capabilities;
        return ScriptedReply::json(200, R"({"data":{"current_page":1,"total_page":1,"total_records":0,"data":[]}})");
    });
    auto app = uitest::openApp(server, QStringLiteral("/admin/books"));
    QVERIFY(app);
    auto* sidebar = app->findChild<Sidebar*>();
    QVERIFY(sidebar);
    // The entry exists in each case and is merely hidden, so it can be found first and its
    // visibility compared afterwards.
    QAbstractButton* deskItem = sidebar->findChild<QAbstractButton*>(QStringLiteral("m_sidebarItemDesk"));
    QVERIFY(deskItem);
    // The question has to be asked before the entry is judged: a check for a hidden entry could
    // otherwise pass before any answer.
    QTRY_VERIFY(server.capabilityQuestions() > 0);
    QTRY_COMPARE(deskItem->isVisibleTo(sidebar), shown);
    // Another administration screen does not ask again, whatever the answer was.
    QTest::mouseClick(sidebar->findChild<QAbstractButton*>(QStringLiteral("m_sidebarItemUsers")), Qt::LeftButton);
    // The next screen must be in place before the questions are counted. The null test comes first
    // because there may be no inner screen during the change.
    QTRY_VERIFY(app->router().currentInnerScreen()
        && app->router().currentInnerScreen()->objectName() == QStringLiteral("AdminUser"));
    QTest::qWait(100);
    // A library that could not answer is asked again by the next screen; one that answered is not.
    if (capabilities.status == 500)
        QVERIFY(server.capabilityQuestions() >= 1);
    else
        QCOMPARE(server.capabilityQuestions(), 1);
    // The entry keeps its state after the change of screen, and in the 500 row it stays hidden
    // even if the question was repeated.
    QCOMPARE(deskItem->isVisibleTo(sidebar), shown);
}

QTEST_MAIN(CirculationDeskTest)
#include "tst_circulation_desk.moc"
