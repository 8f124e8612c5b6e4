// Journeys of visitors and readers: the catalogue scrolled and left and entered
// again, the service failing in between, and borrowing before signing in.
#include "core/form/form_control.h"
#include "core/form/form_group.h"
#include "database/shared_key_value.h"
#include "journey.h"
#include "routes/router.h"
#include "task_helpers.h"
#include "ui/catalogue/book_grid_view.h"
#include "ui/catalogue/search_bar.h"
#include "ui/pages/user/book/book_detail.h"
#include "ui/pages/user/home/home.h"
#include "ui/widgets/custom_field/field_shell.h"
#include "ui/widgets/dialog/question_dialog.h"
#include "ui/widgets/snackbar/awesome_snackbar_content.h"
#include "ui/widgets/snackbar/message_host.h"
#include "ui/widgets/titlebar/left_side.h"
#include "ui/widgets/titlebar/right_side.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

using journey::Journey;

namespace {

Home* home(const Journey& trip)
{
    return qobject_cast<Home*>(trip.screen());
}

size_t booksOnHome(const Journey& trip)
{
    Home* screen = home(trip);
    return screen ? screen->grid()->books().size() : 0;
}

// Scrolls the home grid to its end, once, as a wheel or the scroll bar would.
void scrollHomeToEnd(const Journey& trip)
{
    QScrollBar* bar = home(trip)->grid()->verticalScrollBar();
    bar->setValue(bar->maximum());
}

std::string firstBookSlug(const Journey& trip)
{
    return trip.api().get("/api/books?page=1&limit=1").body["data"]["data"][0]["slug"].get<std::string>();
}

// A visitor opens the book page and presses "Borrow Book": the sign-in screen comes.
bool borrowAsVisitor(Journey& trip, const QString& bookPath)
{
    trip.app().router().replaceWith(bookPath);
    return trip.waitForPath(bookPath) && trip.click(QStringLiteral("Borrow Book"))
        && trip.waitForPath(QStringLiteral("/auth/login"));
}

// The first book of the catalogue's first page with exactly one copy.
std::string singleCopyBookSlug(const Journey& trip)
{
    const sbtest::Reply page = trip.api().get("/api/books?page=1&limit=20");
    for (const auto& book : page.body["data"]["data"])
        if (book["quantity"] == 1)
            return book["slug"].get<std::string>();
    return {};
}

QString shelfFact(const BookDetail* detail)
{
    for (const auto& [label, value] : detail->facts())
        if (label == QLatin1String("Available in library "))
            return value;
    return {};
}

bool anyCardSays(const Journey& trip, const QString& part)
{
    return !trip.cards().filter(part).isEmpty();
}

}  // namespace

class ReaderJourneysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One scroll to the end of the grid asks for one page, not two.
    void oneScrollLoadsOnePage()
    {
        Journey trip;
        QVERIFY(QTest::qWaitFor([&] { return booksOnHome(trip) == 20; }, 10000));
        scrollHomeToEnd(trip);
        QVERIFY(QTest::qWaitFor([&] { return booksOnHome(trip) > 20; }, 10000));
        QTest::qWait(1000);
        QCOMPARE(booksOnHome(trip), size_t(40));
    }

    // A failure seen on an earlier visit of the home screen is not announced again
    // when the home screen is opened anew.
    void anEarlierFailureIsNotShownAgain()
    {
        Journey trip;
        QVERIFY(QTest::qWaitFor([&] { return booksOnHome(trip) == 20; }, 10000));
        trip.stopService();
        scrollHomeToEnd(trip);
        QVERIFY(trip.waitForCard(QStringLiteral("Whoops!")));
        trip.closeCards();
        trip.startService();

        trip.app().router().replaceWith(QStringLiteral("/book/") + QString::fromStdString(firstBookSlug(trip)));
        QVERIFY(trip.waitForPath(QStringLiteral("/book/") + QString::fromStdString(firstBookSlug(trip))));
        trip.app().router().replaceWith(QStringLiteral("/"));
        QVERIFY(QTest::qWaitFor([&] { return booksOnHome(trip) == 20; }, 10000));
        QTest::qWait(300);
        QCOMPARE(trip.cards(), QStringList());
    }

    // A visitor who presses Borrow is told to sign in and, once signed in, is back
    // at the same book, ready to borrow it.
    void aVisitorBorrowingSignsInAndComesBack()
    {
        Journey trip;
        const QString bookPath = QStringLiteral("/book/") + QString::fromStdString(firstBookSlug(trip));
        QVERIFY(borrowAsVisitor(trip, bookPath));
        QVERIFY(trip.waitForCard(QStringLiteral("Sign in to borrow")));
        trip.closeCards();

        QVERIFY(trip.signInAsReader());
        QCOMPARE(trip.path(), bookPath);
        QVERIFY(trip.click(QStringLiteral("Borrow Book")));
        auto* detail = qobject_cast<BookDetail*>(trip.screen());
        QVERIFY(detail);
        QVERIFY(QTest::qWaitFor([&] { return detail->borrowDialog() != nullptr; }, 5000));
    }

    // Signing in takes "Sign in to borrow" away; the book page then counts the copies
    // on the shelf, refuses a lend back the day it starts, and once the last copy is
    // lent says so and disables "Borrow Book".
    void theLastCopyOnTheShelfIsBorrowedOnce()
    {
        Journey trip;
        const QString slug = QString::fromStdString(singleCopyBookSlug(trip));
        QVERIFY(!slug.isEmpty());
        const QString bookPath = QStringLiteral("/book/") + slug;
        QVERIFY(borrowAsVisitor(trip, bookPath));
        QVERIFY(trip.waitForCard(QStringLiteral("Sign in to borrow")));
        QVERIFY(trip.signInAsReader());
        QCOMPARE(trip.path(), bookPath);
        QVERIFY(QTest::qWaitFor([&] { return !anyCardSays(trip, QStringLiteral("Sign in to borrow")); }, 2000));

        auto* detail = qobject_cast<BookDetail*>(trip.screen());
        QVERIFY(detail);
        QVERIFY(QTest::qWaitFor([&] { return shelfFact(detail) == QLatin1String("1 of 1 copy on the shelf"); }, 5000));
        QVERIFY(trip.click(QStringLiteral("Borrow Book")));
        QVERIFY(QTest::qWaitFor([&] { return detail->borrowDialog() != nullptr; }, 5000));
        const QDate today = QDate::currentDate();
        FormGroup& form = detail->form();
        form.control(QStringLiteral("start_date"))->setValue(DateTime::localMidnight(today));
        form.control(QStringLiteral("finish_date"))->setValue(DateTime::localMidnight(today));
        QVERIFY(trip.click(QStringLiteral("Ok")));
        QTest::qWait(200);
        QVERIFY(detail->borrowDialog());  // refused before anything is sent
        form.control(QStringLiteral("finish_date"))->setValue(DateTime::localMidnight(today.addDays(7)));
        QVERIFY(trip.click(QStringLiteral("Ok")));
        QVERIFY(trip.waitForCard(QStringLiteral("Book successfully borrowed")));
        QVERIFY(trip.waitUntilIdle());

        QVERIFY(QTest::qWaitFor(
            [&] {
                detail = qobject_cast<BookDetail*>(trip.screen());
                return detail && detail->area() == BookDetail::Area::Book
                    && shelfFact(detail).startsWith(QLatin1String("The only copy is out"));
            },
            5000));
        QVERIFY(!detail->borrowButton()->isEnabled());
        QVERIFY(detail->borrowReasonLabel()->isVisible());
        QVERIFY(detail->borrowReasonLabel()->text().contains(QStringLiteral("lent out")));
    }

    // With the service down, a search shows no list under its words and says why; once
    // the service is back and the search succeeds, the "Whoops!" card goes.
    void aSearchWhileTheServiceIsDownShowsNoOtherList()
    {
        Journey trip;
        QVERIFY(QTest::qWaitFor([&] { return booksOnHome(trip) == 20; }, 10000));
        trip.stopService();
        QLineEdit* field = home(trip)->searchBar()->field();
        QTest::keyClicks(field, QStringLiteral("orch"));
        QVERIFY(trip.waitForCard(QStringLiteral("Whoops!")));
        QVERIFY(QTest::qWaitFor([&] { return booksOnHome(trip) == 0; }, 5000));
        QVERIFY(home(trip)->noMatchLabel()->isVisible());
        QVERIFY(home(trip)->noMatchLabel()->text().contains(QStringLiteral("orch")));

        trip.startService();
        QTest::keyClick(field, Qt::Key_A);  // "orcha"
        QVERIFY(QTest::qWaitFor([&] { return booksOnHome(trip) > 0; }, 10000));
        // The books of "orcha", as the service finds them.
        QStringList expected;
        const sbtest::Reply found = trip.api().get("/api/books/search/orcha?page=1&limit=20");
        for (const auto& book : found.body["data"]["data"])
            expected.append(QString::fromStdString(book["slug"].get<std::string>()));
        QVERIFY(QTest::qWaitFor([&] { return booksOnHome(trip) == size_t(expected.size()); }, 5000));
        QStringList shown;
        for (const Book& book : home(trip)->grid()->books())
            shown.append(*book.slug);
        QCOMPARE(shown, expected);
        QVERIFY(!home(trip)->noMatchLabel()->isVisible());
        QVERIFY(QTest::qWaitFor([&] { return !anyCardSays(trip, QStringLiteral("Whoops!")); }, 2000));
    }

    // The card that says one is signed in leaves the heading of the screen one lands on
    // readable, on the smallest window too (where the card spans the window), also when
    // that screen is opened while the card is up.
    void theSignedInCardLeavesTheHeadingReadable_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("landing");
        QTest::addColumn<QString>("menuEntry");  // empty: signing in leads there
        QTest::addColumn<QString>("title");
        for (const QSize size : {journey::smallest(), journey::laptop}) {
            const QByteArray at = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
            QTest::newRow("reader " + at)
                << size << false << QStringLiteral("/lend") << QString() << QStringLiteral("Lend List");
            QTest::newRow("administrator " + at)
                << size << true << QStringLiteral("/admin/lends") << QString() << QStringLiteral("Lend Data");
            QTest::newRow("reader opening Lend List from the menu " + at)
                << size << false << QStringLiteral("/lend") << QStringLiteral("Lend List")
                << QStringLiteral("Lend List");
        }
    }
    void theSignedInCardLeavesTheHeadingReadable()
    {
        QFETCH(QSize, size);
        QFETCH(bool, admin);
        QFETCH(QString, landing);
        QFETCH(QString, menuEntry);
        QFETCH(QString, title);
        Journey trip(size);
        trip.app().messages().setDisplayTime(std::chrono::seconds(60));  // still up on a slow machine
        if (menuEntry.isEmpty())
            trip.app().router().setAfterSignIn(landing);
        QVERIFY(admin ? trip.signInAsAdmin() : trip.signInAsReader());
        QVERIFY(trip.waitForCard(QStringLiteral("You have successfully logged in")));
        if (!menuEntry.isEmpty()) {
            QTest::qWait(400);  // the card has settled on the screen signing in led to
            QVERIFY(trip.chooseFromAccountMenu(menuEntry));
            QVERIFY(trip.waitForPath(landing));
        }
        QCOMPARE(trip.path(), landing);
        QTest::qWait(500);  // the screen fades or slides in
        QLabel* heading = nullptr;
        for (auto* label : trip.screen()->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == title)
                heading = label;
        QVERIFY(heading);
        const QRect text = heading->style()->itemTextRect(
            heading->fontMetrics(), heading->contentsRect(), int(heading->alignment()), true, heading->text());
        const QRect headingRect(heading->mapTo(&trip.app(), text.topLeft()), text.size());
        int cards = 0;
        for (auto* card : trip.app().findChildren<AwesomeSnackbarContent*>()) {
            if (!card->isVisible())
                continue;
            ++cards;
            // The card as drawn: its rectangle, with the badge that rises above it.
            const QRect drawn = card->cardRect().toAlignedRect().adjusted(0, -card->badgeRise(), 0, 0);
            const QRect onWindow(card->mapTo(&trip.app(), drawn.topLeft()), drawn.size());
            QVERIFY2(!onWindow.intersects(headingRect),
                qPrintable(QStringLiteral("card at y %1..%2, x %3..%4 over the heading at y %5..%6, x %7..%8")
                               .arg(onWindow.top())
                               .arg(onWindow.bottom())
                               .arg(onWindow.left())
                               .arg(onWindow.right())
                               .arg(headingRect.top())
                               .arg(headingRect.bottom())
                               .arg(headingRect.left())
                               .arg(headingRect.right())));
            QVERIFY(trip.app().rect().contains(onWindow));
        }
        QCOMPARE(cards, 1);
    }

    // After a screen takes the window's place, the keyboard is on that screen (its first
    // field, or the screen itself), never on a title-bar link nobody picked.
    void theKeyboardFollowsTheScreenThatIsShown_data()
    {
        QTest::addColumn<QString>("move");
        QTest::addColumn<QString>("landing");
        QTest::addColumn<QString>("field");  // the control that takes the typing; empty: none
        QTest::newRow("signing in") << QStringLiteral("sign in") << QStringLiteral("/") << QString();
        QTest::newRow("signing in back to a book")
            << QStringLiteral("sign in to the book") << QStringLiteral("/book/") << QString();
        QTest::newRow("Lend List from the account menu")
            << QStringLiteral("Lend List") << QStringLiteral("/lend") << QString();
        QTest::newRow("going back") << QStringLiteral("back") << QStringLiteral("/") << QString();
        QTest::newRow("Sign In from the account menu")
            << QStringLiteral("Sign In") << QStringLiteral("/auth/login") << QStringLiteral("email");
    }
    void theKeyboardFollowsTheScreenThatIsShown()
    {
        QFETCH(QString, move);
        QFETCH(QString, landing);
        QFETCH(QString, field);
        Journey trip;
        trip.app().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&trip.app()));
        const QString bookPath = QStringLiteral("/book/") + QString::fromStdString(firstBookSlug(trip));
        if (landing == QLatin1String("/book/"))
            landing = bookPath;
        if (move == QLatin1String("sign in to the book"))
            trip.app().router().setAfterSignIn(bookPath);
        if (move.startsWith(QLatin1String("sign in"))) {
            QVERIFY(trip.signInAsReader());
        } else if (move == QLatin1String("back")) {
            trip.app().router().open(bookPath);
            QVERIFY(trip.waitForPath(bookPath));
            QTest::qWait(300);
            trip.app().router().goBack();
        } else {
            if (move == QLatin1String("Lend List"))
                QVERIFY(trip.signInAsReader());
            QVERIFY(trip.chooseFromAccountMenu(move));
        }
        QVERIFY(trip.waitForPath(landing));
        QVERIFY(trip.waitUntilIdle());
        QTest::qWait(300);  // the screen has faded in
        // Where the typing goes while the window is active (a pop-up menu may still be
        // handing the activation back).
        QWidget* focused = trip.app().focusWidget();
        QVERIFY(focused);
        for (QWidget* up = focused; up; up = up->parentWidget())
            QVERIFY2(!qobject_cast<LeftSide*>(up) && !qobject_cast<RightSide*>(up),
                qPrintable(QStringLiteral("the keyboard is on the title bar's %1 \"%2\"")
                               .arg(QString::fromLatin1(focused->metaObject()->className()),
                                   focused->property("text").toString())));
        QWidget* screen = trip.app().router().currentScreen();
        QVERIFY(focused == screen || screen->isAncestorOf(focused));
        if (!field.isEmpty()) {
            const FieldShell* shell = nullptr;
            for (QWidget* up = focused; up && !shell; up = up->parentWidget())
                shell = qobject_cast<FieldShell*>(up);
            QVERIFY(shell);
            QCOMPARE(shell->control()->name(), field);
        }
    }

    // A reader who leaves the sign-in screen another way is not sent back later, and
    // the card that asked for signing in goes with the way back.
    void leavingTheSignInScreenForgetsTheWayBack()
    {
        Journey trip;
        const QString bookPath = QStringLiteral("/book/") + QString::fromStdString(firstBookSlug(trip));
        QVERIFY(borrowAsVisitor(trip, bookPath));
        QVERIFY(trip.waitForCard(QStringLiteral("Sign in to borrow")));
        QVERIFY(trip.click(QStringLiteral("Home")));
        QVERIFY(trip.waitForPath(QStringLiteral("/")));
        QTRY_VERIFY(!anyCardSays(trip, QStringLiteral("Sign in to borrow")));
        QVERIFY(trip.signInAsReader());
        QCOMPARE(trip.path(), QStringLiteral("/"));
    }

    // The service ends the session under a reader's screen: the sign-in screen that
    // comes up unasked says why, and signing in again takes that word away.
    void anEndedSessionSaysWhySignInCameUp()
    {
        Journey trip;
        QVERIFY(trip.signInAsReader());
        trip.closeCards();
        QVERIFY(trip.chooseFromAccountMenu(QStringLiteral("Lend List")));
        QVERIFY(trip.waitForPath(QStringLiteral("/lend")));
        QVERIFY(trip.waitUntilIdle());
        const std::optional<QString> token = awaitTask(SharedKeyValue().getToken());
        QVERIFY(token);
        QCOMPARE(trip.api().post("/api/auth/logout", Json::object(), token->toStdString()).status, 200);

        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : &trip.app(), Qt::Key_F5);
        QVERIFY(trip.waitForPath(QStringLiteral("/auth/login")));
        QVERIFY(trip.waitForCard(QStringLiteral("Your session ended; sign in again to go on")));

        QVERIFY(trip.signInAsReader());
        QVERIFY(trip.waitForPath(QStringLiteral("/lend")));
        QVERIFY(!anyCardSays(trip, QStringLiteral("Your session ended")));
    }
};

QTEST_MAIN(ReaderJourneysTest)
#include "tst_journeys_reader.moc"
