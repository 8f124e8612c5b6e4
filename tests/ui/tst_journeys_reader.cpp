// Journeys of visitors and readers: the catalogue scrolled and left and entered
// again, the service failing in between, and borrowing before signing in.
#include "journey.h"
#include "routes/router.h"
#include "ui/pages/user/book/book_detail.h"
#include "ui/pages/user/home/home.h"
#include "ui/widgets/card/book_grid_view.h"
#include "ui/widgets/dialog/question_dialog.h"

#include <QScrollBar>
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

    // A reader who leaves the sign-in screen another way is not sent back later.
    void leavingTheSignInScreenForgetsTheWayBack()
    {
        Journey trip;
        const QString bookPath = QStringLiteral("/book/") + QString::fromStdString(firstBookSlug(trip));
        QVERIFY(borrowAsVisitor(trip, bookPath));
        QVERIFY(trip.click(QStringLiteral("Home")));
        QVERIFY(trip.waitForPath(QStringLiteral("/")));
        QVERIFY(trip.signInAsReader());
        QCOMPARE(trip.path(), QStringLiteral("/"));
    }
};

QTEST_MAIN(ReaderJourneysTest)
#include "tst_journeys_reader.moc"
