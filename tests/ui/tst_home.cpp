// The home screen in the real window against the fake service: loading states, the
// end-of-scroll rule, the search rule, failures, the grid's columns, the carousel.
#include "app_under_test.h"
#include "catalogue_fixtures.h"
#include "screen_test.h"
#include "ui/catalogue/banner_carousel.h"
#include "ui/catalogue/book_grid_view.h"
#include "ui/catalogue/search_bar.h"
#include "ui/pages/user/home/home.h"
#include "ui/pictures/image_store.h"
#include "ui/widgets/support/circular_progress.h"

#include "ui/theme/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <functional>

using namespace catalogue;
using namespace uitest;

namespace {
// A book without an id is listed as -1, so it still takes its place in the list and shows up as a
// mismatch instead of shortening it.
QList<int> idsOf(const std::vector<Book>& books)
{
    QList<int> ids;
    for (const Book& b : books)
        ids.append(b.id.value_or(-1));
    return ids;
}
// Both ends are included: range(1, 20) is the twenty ids of a first page. A `from` above `to`
// gives an empty list.
QList<int> range(int from, int to)
{
    QList<int> ids;
    for (int i = from; i <= to; ++i)
        ids.append(i);
    return ids;
}
// `count` books named "Book 1"…, the cover of book i (from 0) at cover(i).
std::vector<Book> booksWithCovers(int count, const std::function<QUrl(int)>& cover)
{
    // The vector gets its full size first and is then filled by index. Ids and titles count from 1
    // while `cover` is asked from 0, so cover(0) belongs to "Book 1" with id 1.
    std::vector<Book> books(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        books[size_t(i)].id = i + 1;
        books[size_t(i)].title = QStringLiteral("Book %1").arg(i + 1);
        books[size_t(i)].thumbnail = cover(i).toString();
    }
    return books;
}
// Goes through the scroll bar, as a user's scrolling does. The bar limits the value to its range
// and reports nothing when the value stays the same, so a test that wants the end reached anew has
// to move away from it first.
void scrollTo(BookGridView* grid, int offset)
{
    grid->verticalScrollBar()->setValue(offset);
}
}  // namespace

// `server` and `app` come from the base class. The tests queue a reply before the step that makes
// the app ask for it, since replies are used up in the order they were queued; the first one
// queued answers the list that Home asks for on opening. Helpers such as home()->grid() are read
// after openApp, when the screen exists.
class HomeTest : public uitest::ScreenTest {
    Q_OBJECT

    Home* home() const { return current<Home>(*app); }

private Q_SLOTS:
    void opensWithCarouselSearchAndProgressThenTheFirstPage()
    {
        ScriptedReply first = ScriptedReply::json(200, bookPage(1, 45));
        // The delay keeps the first page away long enough for the checks below to see the screen
        // still loading. Without it the books could arrive before the progress is looked at.
        first.delayMs = 400;
        server->enqueue(first);
        app = openApp(*server);
        QVERIFY(home());
        QCOMPARE(home()->area(), Home::Area::Page);
        QVERIFY(home()->carousel()->isVisible());
        QVERIFY(home()->searchBar()->isVisible());
        QVERIFY(home()->loadIndicator()->isVisible());
        QCOMPARE(home()->grid()->books().size(), size_t(0));
        // Of the 45 books in all, the first page brings 20. The wait ends when they are in the
        // grid, and by then the progress has to be gone.
        QTRY_COMPARE(home()->grid()->books().size(), size_t(20));
        QVERIFY(!home()->loadIndicator()->isVisible());
        QCOMPARE(pathsOf(*server), QList<QByteArray>{"/api/books?page=1&limit=20"});
    }

    void scrollingToTheVeryEndAppendsPagesUntilTheLast()
    {
        // 45 books at 20 a page make three pages: ids 1 to 20, 21 to 40 and 41 to 45. The short
        // third page is the last.
        server->enqueue(ScriptedReply::json(200, bookPage(1, 45)));
        app = openApp(*server);
        BookGridView* grid = home()->grid();
        QTRY_COMPARE(grid->books().size(), size_t(20));
        QScrollBar* bar = grid->verticalScrollBar();

        // One pixel short of the end is not the end.
        scrollTo(grid, bar->maximum() - 1);
        // A request that must not happen cannot be waited for, so the test gives it a fixed time
        // to appear and then counts. The one request is the opening page.
        QTest::qWait(100);
        QCOMPARE(server->requestCount(), 1);

        ScriptedReply second = ScriptedReply::json(200, bookPage(2, 45));
        // Loading is checked directly after the scroll, so the reply has to be late enough not to
        // end it first.
        second.delayMs = 300;
        server->enqueue(second);
        scrollTo(grid, bar->maximum());
        // No wait stands between the scroll and this check: reaching the end has to start the load
        // within the scroll itself.
        QVERIFY(grid->loadingMore());
        QVERIFY(grid->loadMoreIndicator()->isVisible());
        QTRY_COMPARE(idsOf(grid->books()), range(1, 40));
        QVERIFY(!grid->loadingMore());

        server->enqueue(ScriptedReply::json(200, bookPage(3, 45)));
        // The maximum is read again because the second page made the content longer; the value
        // used before is no longer the end.
        scrollTo(grid, bar->maximum());
        QTRY_COMPARE(idsOf(grid->books()), range(1, 45));
        QCOMPARE(queriesTo(*server, "/api/books"),
            (QList<QByteArray>{"page=1&limit=20", "page=2&limit=20", "page=3&limit=20"}));

        // The last page: scrolling to the end sends nothing more.
        scrollTo(grid, 0);
        // Coming from the top makes this a real change of the scroll value, so the end is reached
        // once more and the grid has a reason to ask, were there another page.
        scrollTo(grid, bar->maximum());
        QTest::qWait(150);
        QCOMPARE(server->requestCount(), 3);
    }

    void searchFollowsTheLengthRuleWithoutDelay()
    {
        server->enqueue(ScriptedReply::json(200, bookPage(1, 45)));
        app = openApp(*server);
        QTRY_COMPARE(home()->grid()->books().size(), size_t(20));
        QLineEdit* field = home()->searchBar()->field();

        // Two characters are too few for a search, so the count stays at the one request of the
        // opening.
        QTest::keyClicks(field, QStringLiteral("ab"));
        QTest::qWait(100);
        QCOMPARE(server->requestCount(), 1);

        // The matches have ids from 101, apart from the 1 to 45 of the full list, so the ids alone
        // tell which of the two the grid shows.
        const QByteArray matches = R"({"data":)" + envelope(1, 1, 3, booksJson(101, 3)) + "}";
        server->enqueue(ScriptedReply::json(200, matches));
        QTest::keyClicks(field, QStringLiteral("c"));
        QTRY_COMPARE(idsOf(home()->grid()->books()), (QList<int>{101, 102, 103}));
        server->enqueue(ScriptedReply::json(200, R"({"data":)" + envelope(1, 1, 1, booksJson(101, 1)) + "}"));
        // The field now holds "abcd". Each further character is a search of its own, sent without
        // waiting for a pause in the typing, so its reply is queued before the key is pressed.
        QTest::keyClicks(field, QStringLiteral("d"));
        QTRY_COMPARE(idsOf(home()->grid()->books()), (QList<int>{101}));
        // mid(1) leaves out the opening page's request, so just the searches are compared.
        QCOMPARE(pathsOf(*server).mid(1),
            (QList<QByteArray>{"/api/books/search/abc?page&limit", "/api/books/search/abcd?page&limit"}));

        // Deleting back to two characters passes "abc" (a search of its own); "ab"
        // sends nothing and leaves the results of "abc" shown.
        server->enqueue(ScriptedReply::json(200, matches));
        QTest::keyClick(field, Qt::Key_Backspace);
        QTRY_COMPARE(idsOf(home()->grid()->books()), (QList<int>{101, 102, 103}));
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::qWait(100);
        // Four requests in all: the opening page, "abc", "abcd" and "abc" again. The step back to
        // "ab" adds none.
        QCOMPARE(server->requestCount(), 4);
        QCOMPARE(pathsOf(*server).last(), QByteArray("/api/books/search/abc?page&limit"));
        QCOMPARE(idsOf(home()->grid()->books()), (QList<int>{101, 102, 103}));

        // Emptied: the full list from page 1 again.
        server->enqueue(ScriptedReply::json(200, bookPage(1, 45)));
        // The field is emptied in one step, so no shorter text passes through the search rule on
        // the way and the one queued reply goes to the full list.
        field->clear();
        QTRY_COMPARE(idsOf(home()->grid()->books()), range(1, 20));
        QCOMPARE(pathsOf(*server).last(), QByteArray("/api/books?page=1&limit=20"));
    }

    void anEmptySearchResultLeavesCarouselAndSearchBar()
    {
        server->enqueue(ScriptedReply::json(200, bookPage(1, 5)));
        app = openApp(*server);
        // The grid has to hold books before the search; otherwise the count of 0 awaited below
        // would be met before the empty result had come.
        QTRY_COMPARE(home()->grid()->books().size(), size_t(5));
        server->enqueue(ScriptedReply::json(200, R"({"data":)" + envelope(1, 0, 0, {}) + "}"));
        QTest::keyClicks(home()->searchBar()->field(), QStringLiteral("zzz"));
        QTRY_COMPARE(home()->grid()->books().size(), size_t(0));
        QCOMPARE(home()->area(), Home::Area::Page);
        QVERIFY(home()->carousel()->isVisible());
        QVERIFY(home()->searchBar()->isVisible());
        // The empty grid says that nothing matched the words typed, as plain text.
        QTRY_VERIFY(home()->noMatchLabel()->isVisible());
        QCOMPARE(home()->noMatchLabel()->text(), QStringLiteral("No books match \u201Czzz\u201D."));
        // The label repeats what the user typed. A label that guesses its format could take typed
        // tags for rich text and show something other than those words.
        QCOMPARE(home()->noMatchLabel()->textFormat(), Qt::PlainText);

        // A search that finds books, and the full list, say nothing of the kind.
        server->enqueue(ScriptedReply::json(200, R"({"data":)" + envelope(1, 1, 1, booksJson(101, 1)) + "}"));
        // This adds to the text still in the field, so the search is for "zzzz".
        QTest::keyClicks(home()->searchBar()->field(), QStringLiteral("z"));
        QTRY_COMPARE(idsOf(home()->grid()->books()), QList<int>{101});
        QVERIFY(!home()->noMatchLabel()->isVisible());
        // The full list is made empty too. The grid then holds no books, as after the failed
        // search, but no words were typed, so the message must stay away: it depends on the search
        // and not just on an empty grid.
        server->enqueue(ScriptedReply::json(200, R"({"data":)" + envelope(1, 0, 0, {}) + "}"));
        home()->searchBar()->field()->clear();
        QTRY_COMPARE(home()->grid()->books().size(), size_t(0));
        // The count can reach 0 before a message would show, so a wrong message gets a moment to
        // appear.
        QTest::qWait(50);
        QVERIFY(!home()->noMatchLabel()->isVisible());
    }

    void aFailedFirstPageShowsOnlyItsMessage()
    {
        server->enqueue(ScriptedReply::json(500, failure));
        app = openApp(*server);
        QTRY_COMPARE(home()->area(), Home::Area::Message);
        QCOMPARE(home()->message()->text(), QStringLiteral("Service down"));
        QVERIFY(!home()->carousel()->isVisible());
        // The message area already gives the reason, so the same failure must not also come up as
        // a card.
        QVERIFY(cardTexts(app.get()).isEmpty());
    }

    // A library that was down a moment is asked again from the message itself.
    void tryAgainAfterAFailedFirstPageLoadsTheList()
    {
        server->enqueue(ScriptedReply::json(500, failure));
        app = openApp(*server);
        QTRY_COMPARE(home()->area(), Home::Area::Message);
        auto* again = home()->findChild<QPushButton*>(QStringLiteral("tryAgain"));
        QVERIFY(again);
        QTRY_VERIFY(again->isVisible());

        ScriptedReply later = ScriptedReply::json(200, bookPage(1, 45));
        // Holds the second answer back so that the checks straight after the click find the
        // progress still showing.
        later.delayMs = 200;
        server->enqueue(later);
        QTest::mouseClick(again, Qt::LeftButton);
        // As on opening: carousel and search bar with the progress below them.
        QCOMPARE(home()->area(), Home::Area::Page);
        QVERIFY(home()->loadIndicator()->isVisible());
        QTRY_COMPARE(home()->grid()->books().size(), size_t(20));
        // Trying again repeats the very request that failed, page 1 with the same limit, and sends
        // it once.
        QCOMPARE(pathsOf(*server), (QList<QByteArray>{"/api/books?page=1&limit=20", "/api/books?page=1&limit=20"}));
        QVERIFY(cardTexts(app.get()).isEmpty());
    }

    void aLaterFailureKeepsTheBooksAndShowsWhoops_data()
    {
        // The same failing reply is reached in two ways: by scrolling for the next page or by
        // typing a search. The expectations below differ by this flag.
        QTest::addColumn<bool>("bySearch");
        QTest::newRow("next page fails") << false;
        QTest::newRow("search fails") << true;
    }
    void aLaterFailureKeepsTheBooksAndShowsWhoops()
    {
        QFETCH(bool, bySearch);
        server->enqueue(ScriptedReply::json(200, bookPage(1, 45)));
        app = openApp(*server);
        BookGridView* grid = home()->grid();
        QTRY_COMPARE(grid->books().size(), size_t(20));
        // One failing reply is enough for both cases. Of the keys of "abc" just the third sends a
        // request, as "a" and "ab" are too short, and scrolling to the end asks for one page.
        server->enqueue(ScriptedReply::json(500, failure));
        if (bySearch)
            QTest::keyClicks(home()->searchBar()->field(), QStringLiteral("abc"));
        else
            scrollTo(grid, grid->verticalScrollBar()->maximum());
        QTRY_COMPARE(cardTexts(app.get()), QStringList{QStringLiteral("Whoops! | Service down")});
        QCOMPARE(home()->area(), Home::Area::Page);
        // A failed next page keeps the list it adds to; a failed search shows no list
        // under its words, since the books held answer other ones, and says why.
        QCOMPARE(idsOf(grid->books()), bySearch ? QList<int>() : range(1, 20));
        // The label stays hidden when a next page fails, because the books shown are still a true
        // part of the list.
        QCOMPARE(home()->noMatchLabel()->isVisible(), bySearch);
        if (bySearch)
            QCOMPARE(home()->noMatchLabel()->text(),
                QStringLiteral("The search for \u201C%1\u201D could not be made: Service down").arg("abc"));
        // No more pages load from a failure.
        const int sent = server->requestCount();
        // The view may still stand at the end where the failure happened. Going to the top and
        // down again reaches the end anew, which would send a request if loading were still open.
        scrollTo(grid, 0);
        scrollTo(grid, grid->verticalScrollBar()->maximum());
        QTest::qWait(150);
        QCOMPARE(server->requestCount(), sent);
    }

    // Pressing the search button leaves the keyboard in the search field: Enter then
    // opens no book that nobody chose.
    void theSearchButtonKeepsTheKeyboardInTheField()
    {
        server->enqueue(ScriptedReply::json(200, bookPage(1, 45)));
        app = openApp(*server);
        // Keyboard focus belongs to the active window. Until this window is active, focusWidget()
        // may be null and the checks below would have nothing to work on.
        QVERIFY(QTest::qWaitForWindowActive(app.get()));
        QTRY_COMPARE(home()->grid()->books().size(), size_t(20));
        auto* button = home()->searchBar()->findChild<QToolButton*>(QStringLiteral("searchButton"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), home()->searchBar()->field());
        // The key goes to whichever widget has the focus, as from a real keyboard. If the click
        // had moved the focus to the grid, Enter could open a book and change the path checked
        // below.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::qWait(100);
        QCOMPARE(app->router().currentPath(), QStringLiteral("/"));
        // Tab from the field goes on to the cards, past the button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(home()->grid()));
    }

    void cardsPerRowFollowTheWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("perRow");
        // The count does not simply grow with the width: 700 gives 4 cards, 900 gives 3 and 1100
        // gives 4 again. Each row stands for one width class, so a changed breakpoint shows up in
        // its own row.
        QTest::newRow("extra small") << 560 << 4;
        QTest::newRow("small") << 700 << 4;
        QTest::newRow("medium") << 900 << 3;
        QTest::newRow("large") << 1100 << 4;
        QTest::newRow("extra large") << 1200 << 6;
    }
    void cardsPerRowFollowTheWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(int, perRow);
        // Twenty books are more than the widest row of 6, so the card at index perRow exists and
        // has to start the second row.
        server->enqueue(ScriptedReply::json(200, bookPage(1, 20)));
        app = openApp(*server, QStringLiteral("/"), QSize(width, 800));
        BookGridView* grid = home()->grid();
        QTRY_COMPARE(grid->books().size(), size_t(20));
        QCOMPARE(grid->cardsPerRow(), perRow);
        // The row's cards side by side, the next one on a new line, all 300 high.
        const QRect first = grid->cardRect(0);
        QCOMPARE(grid->cardRect(perRow - 1).top(), first.top());
        QVERIFY(grid->cardRect(perRow).top() > first.bottom());
        QCOMPARE(first.height() + 2 * Theme::space::cardGap, BookGridView::cardHeight + 2 * Theme::space::cardGap);
        QVERIFY(grid->cardRect(perRow - 1).right() <= grid->viewport()->width());
    }

    // The cells are centred across the row: a search with two matches shows them in the
    // middle, not at the left edge, and a tap on one opens that one.
    void aRowThatIsNotFullIsCentred()
    {
        server->enqueue(ScriptedReply::json(200, bookPage(1, 45)));
        app = openApp(*server, QStringLiteral("/"), QSize(1280, 800));
        BookGridView* grid = home()->grid();
        QTRY_COMPARE(grid->books().size(), size_t(20));
        // Six cards fit in a row at this width, so the two matches below leave most of it empty
        // and centring makes a visible difference.
        QCOMPARE(grid->cardsPerRow(), 6);
        server->enqueue(ScriptedReply::json(200, R"({"data":)" + envelope(1, 1, 2, booksJson(101, 2)) + "}"));
        QTest::keyClicks(home()->searchBar()->field(), QStringLiteral("abc"));
        QTRY_COMPARE(idsOf(grid->books()), (QList<int>{101, 102}));

        const QRect first = grid->cardRect(0);
        const QRect second = grid->cardRect(1);
        QCOMPARE(second.top(), first.top());
        const int width = grid->viewport()->width();
        // QRect::right() is the last pixel inside the card, hence the width - 1. In a view 1000
        // wide, cards from 301 to 698 leave 301 on the left and 1000 - 1 - 698 = 301 on the right.
        // One pixel of difference is allowed for space that does not halve evenly.
        QVERIFY2(std::abs(first.left() - (width - 1 - second.right())) <= 1,
            qPrintable(QStringLiteral("cards from %1 to %2 in %3").arg(first.left()).arg(second.right()).arg(width)));
        QCOMPARE(grid->cardAt(first.center()), 0);
        QCOMPARE(grid->cardAt(second.center()), 1);
        // The point lies in the empty space before the first card, where a hit test that counted
        // cells from the left edge would still find a card. -1 means no card.
        QCOMPARE(grid->cardAt(QPoint(first.left() - 20, first.center().y())), -1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second.center());
        QTRY_COMPARE(app->router().currentPath(), QStringLiteral("/book/book-102"));
    }

    void aCardTapReplacesHomeWithTheBook()
    {
        server->enqueue(ScriptedReply::json(200, bookPage(1, 20)));
        app = openApp(*server);
        BookGridView* grid = home()->grid();
        QTRY_COMPARE(grid->books().size(), size_t(20));
        // cardRect() is measured in the view and moves with the scrolling, so adding the scroll
        // value gives the card's place in the content. A card at 900 with the bar at 0 gives 890,
        // which leaves it 10 below the top of the view, where it can be clicked.
        scrollTo(grid, grid->cardRect(2).top() + grid->verticalScrollBar()->value() - 10);
        // The rectangle is asked for again because the scroll has moved the card.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cardRect(2).center());
        QTRY_COMPARE(app->router().currentPath(), QStringLiteral("/book/book-3"));
        // The book is the sole entry in the history: the tap replaced Home instead of putting the
        // book on top of it.
        QCOMPARE(app->router().history(), QStringList{QStringLiteral("/book/book-3")});
    }

    void coversTakeTheirPlaceOrTheNoCoverDrawing_data()
    {
        QTest::addColumn<bool>("coverLoads");
        QTest::newRow("cover loads") << true;
        QTest::newRow("cover fails, the card keeps its size") << false;
    }
    void coversTakeTheirPlaceOrTheNoCoverDrawing()
    {
        QFETCH(bool, coverLoads);
        // The covers have a server of their own, so their requests neither use up the replies
        // queued for the book list nor count among its requests.
        FakeServer covers;
        covers.setDefaultReply(coverLoads ? ScriptedReply{.contentType = "image/png", .body = png(50, 50, Qt::red)}
                                          : ScriptedReply::json(404, failure));
        const QUrl coverUrl = freshCoverUrl(covers.apiRoot());
        server->enqueue(ScriptedReply::json(200, bookPage(1, 2, coverUrl)));
        app = openApp(*server);
        BookGridView* grid = home()->grid();
        QTRY_COMPARE(grid->books().size(), size_t(2));
        scrollTo(grid, grid->verticalScrollBar()->maximum());
        const QRect card = grid->cardRect(0);
        // Waits until a cover has been asked for, so the colour below is not judged before loading
        // has begun.
        QTRY_VERIFY(covers.requestCount() >= 1);
        const QColor expected = coverLoads ? QColor(Qt::red) : Theme::color::of(Theme::color::coverPlaceholder);
        // A point in the middle of the card's width and 20 below its top, where the cover is
        // drawn.
        const QPoint inCover = card.topLeft() + QPoint(card.width() / 2, 20);
        // The grabbed image is in device pixels while the point is in logical ones: at a ratio of
        // 2, the point (100, 20) is read at (200, 40). The grab is repeated until the colour fits,
        // as the cover is drawn some time after its request.
        QTRY_COMPARE(grid->viewport()->grab().toImage().pixelColor(inCover * grid->devicePixelRatioF()), expected);
        QCOMPARE(grid->cardRect(0).height(), BookGridView::cardHeight);
    }

    void theCarouselWrapsAndPausesWhileTheScreenIsNotCurrent()
    {
        server->enqueue(ScriptedReply::json(200, bookPage(1, 5)));
        app = openApp(*server);
        BannerCarousel* carousel = home()->carousel();
        QCOMPARE(carousel->count(), 5);
        // At 1280 x 800 the banners give way to the first row of covers (tst_desk_keys).
        QVERIFY(carousel->height() >= Home::carouselLeast && carousel->height() < Home::carouselHeight);
        QVERIFY(carousel->autoPlaying());
        QCOMPARE(carousel->currentSlide(), 0);
        // Each step is awaited before the next one starts. The position counts on to 5 without
        // turning back, while the slide is counted within the five banners, so position 5 is slide
        // 0 again.
        for (int step = 1; step <= 5; ++step) {
            carousel->next();
            QTRY_COMPARE(carousel->position(), double(step));
        }
        QCOMPARE(carousel->currentSlide(), 0);

        // open() puts the other page on top and keeps Home beneath it, so the carousel pointer
        // stays usable and goBack() can bring the same carousel back to playing.
        app->router().open(QStringLiteral("/lend"));
        QTRY_VERIFY(!carousel->isVisible());
        QVERIFY(!carousel->autoPlaying());
        app->router().goBack();
        QTRY_VERIFY(carousel->autoPlaying());
    }

    void theCarouselFollowsAMouseDrag_data()
    {
        QTest::addColumn<int>("dragBy");  // share of a slide, in percent, to the left
        QTest::addColumn<int>("slide");
        QTest::newRow("a short drag returns") << 10 << 0;
        QTest::newRow("a third of a slide to the left shows the next") << 33 << 1;
        // A negative share drags to the right. The slide before 0 is the last of the five, number
        // 4.
        QTest::newRow("to the right shows the previous, wrapping") << -33 << 4;
    }
    void theCarouselFollowsAMouseDrag()
    {
        QFETCH(int, dragBy);
        QFETCH(int, slide);
        server->enqueue(ScriptedReply::json(200, bookPage(1, 5)));
        app = openApp(*server);
        BannerCarousel* carousel = home()->carousel();
        const QPoint from = carousel->rect().center();
        // The share is taken of a slide, which is 0.8 of the carousel's width. In a carousel 1000
        // wide, 33 percent is 1000 * 0.8 * 33 / 100 = 264 pixels to the left, and 10 percent is
        // 80.
        const QPoint to = from - QPoint(int(carousel->width() * 0.8 * dragBy / 100), 0);
        QTest::mousePress(carousel, Qt::LeftButton, {}, from);
        // Built by hand so that the move reports the left button as held, which makes it part of a
        // drag. Its own button is NoButton, since a move neither presses nor releases one.
        QMouseEvent move(QEvent::MouseMove, to, carousel->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(carousel, &move);
        QTest::mouseRelease(carousel, Qt::LeftButton, {}, to);
        // A whole number means that the carousel has come to rest on a slide after the release;
        // part way through a drag the position lies between two.
        QTRY_COMPARE(carousel->position(), std::round(carousel->position()));
        QTRY_COMPARE(carousel->currentSlide(), slide);
    }

    void theCentreSlideIsEnlargedAlongTheEaseOutCurve_data()
    {
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("scale");
        QTest::newRow("centre") << 0.0 << 1.0;
        QTest::newRow("neighbour") << 1.0 << BannerCarousel::enlargeCurve().valueForProgress(0.7);
        // The scale depends on how far a slide is from the centre and not on which side, so this
        // row expects the same value as the one above.
        QTest::newRow("neighbour on the left") << -1.0 << BannerCarousel::enlargeCurve().valueForProgress(0.7);
        // Far from the centre the scale ends at 0 and does not turn negative.
        QTest::newRow("far away") << 4.0 << 0.0;
    }
    void theCentreSlideIsEnlargedAlongTheEaseOutCurve()
    {
        QFETCH(double, distance);
        QFETCH(double, scale);
        QCOMPARE(BannerCarousel::slideScale(distance), scale);
        // Ease-out runs ahead of the straight line.
        QVERIFY(BannerCarousel::enlargeCurve().valueForProgress(0.5) > 0.5);
    }

    void theCoversInViewAreAskedForAsThePageArrives()
    {
        // Not at the next paint: the covers' requests leave in the turn the page arrives.
        FakeServer covers;
        covers.setDefaultReply(ScriptedReply{.contentType = "image/png", .body = png(50, 50, Qt::red)});
        const QUrl coverUrl = freshCoverUrl(covers.apiRoot());
        // All six books share one cover address, as this test asks whether loading starts and not
        // how many loads there are.
        const std::vector<Book> books = booksWithCovers(6, [&](int) { return coverUrl; });
        // The grid is tested here without the app, so the store's count holds this grid's loads
        // and no banners. It is declared before the grid and is therefore destroyed after it.
        ImageStore images(ImageStore::Options{});
        BookGridView grid(images);
        grid.resize(900, 700);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.setBooks(books);
        // No events are processed between setBooks() and this check, so a load can be running here
        // just when setBooks() itself asked for it.
        QVERIFY(images.loadsRunning() > 0);
        QVERIFY(!grid.coversInViewSettled());
        QTRY_VERIFY(grid.coversInViewSettled());
    }

    void theCoversAreAskedForOnceAtTheirFinalSizeWhenThePageBringsTheScrollBar()
    {
        // The header alone fits the view; the page's books make it scroll, and the
        // scroll bar, which the scroll area shows a turn later, narrows the cards.
        FakeServer covers;
        // A server that never answers keeps the loads running. The count can then not fall as
        // covers finish, and a cover asked for a second time at another size would raise it.
        covers.setDefaultReply(ScriptedReply::silent());
        const std::vector<Book> books
            = booksWithCovers(12, [&](int i) { return freshCoverUrl(covers.apiRoot(), QString::number(i)); });
        ImageStore images(ImageStore::Options{});
        BookGridView grid(images);
        grid.resize(900, 700);
        // The header takes 600 of the 700 pixels. It fits without scrolling, but the rows of
        // twelve books below it do not.
        auto* header = new QWidget;
        header->setFixedHeight(600);
        grid.setHeader(header);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QVERIFY(!grid.verticalScrollBar()->isVisible());
        grid.setBooks(books);
        // Read in the same turn as setBooks(), before the scroll bar shows: these loads have to be
        // for the narrower cards already.
        const int asked = images.loadsRunning();
        QVERIFY(asked > 0);
        // Drawn at the width the scroll bar leaves: nothing more is asked for.
        QTRY_VERIFY(grid.verticalScrollBar()->isVisible());
        QTRY_VERIFY(covers.requestCount() > 0);
        // Gives a second round of loads time to start after the cards have been narrowed.
        QTest::qWait(200);
        QCOMPARE(images.loadsRunning(), asked);
    }

    void theBannersWaitWhileTheFirstCoversLoad()
    {
        FakeServer covers;
        // With no cover ever answered, the covers in view stay unsettled and just the time limit
        // can release the banners.
        covers.setDefaultReply(ScriptedReply::silent());
        const QUrl coverUrl = freshCoverUrl(covers.apiRoot());
        server->enqueue(ScriptedReply::json(200, bookPage(1, 2, coverUrl)));
        QElapsedTimer sinceOpen;
        // Started before the app opens, so the time measured covers the whole of the app's own
        // wait and cannot come out shorter than it.
        sinceOpen.start();
        app = openApp(*server);
        BannerCarousel* carousel = home()->carousel();
        QTRY_VERIFY(covers.requestCount() >= 1);
        // Time enough for the banners to be decoded, were they not held.
        QTest::qWait(300);
        QVERIFY(!home()->grid()->coversInViewSettled());
        // On a slow machine the limit may have passed by now, and the banners may then rightly be
        // there. The check is made just while they must still be held.
        if (sinceOpen.elapsed() < Home::bannerWaitLimit.count()) {
            // Slide 0 is in the middle at the start, with 1 on its right and, as the carousel
            // wraps, the last one on its left.
            for (const int slide : {0, 1, carousel->count() - 1})
                QVERIFY2(carousel->slidePicture(slide).isNull(), qPrintable(QString::number(slide)));
        }
        // Covers that never come hold them no longer than the limit: the middle one
        // first, then its neighbours.
        QTRY_VERIFY_WITH_TIMEOUT(!carousel->slidePicture(0).isNull(), 10000);
        QVERIFY(sinceOpen.elapsed() >= Home::bannerWaitLimit.count());
        QTRY_VERIFY(!carousel->slidePicture(1).isNull());
        QTRY_VERIFY(!carousel->slidePicture(carousel->count() - 1).isNull());
    }

    void theBannersFollowOnceTheFirstPageIsSettled_data()
    {
        QTest::addColumn<bool>("pageLoads");
        // Both kinds of page have to release the banners: one whose covers have loaded, and one
        // without books, which has no cover to wait for.
        QTest::newRow("its covers drawn") << true;
        QTest::newRow("no books") << false;
    }
    void theBannersFollowOnceTheFirstPageIsSettled()
    {
        QFETCH(bool, pageLoads);
        FakeServer covers;
        covers.setDefaultReply(ScriptedReply{.contentType = "image/png", .body = png(50, 50, Qt::red)});
        const QUrl coverUrl = freshCoverUrl(covers.apiRoot());
        server->enqueue(
            pageLoads ? ScriptedReply::json(200, bookPage(1, 2, coverUrl)) : ScriptedReply::json(200, bookPage(1, 0)));
        QElapsedTimer sinceOpen;
        sinceOpen.start();
        app = openApp(*server);
        BannerCarousel* carousel = home()->carousel();
        for (const int slide : {0, 1, carousel->count() - 1})
            QTRY_VERIFY2(!carousel->slidePicture(slide).isNull(), qPrintable(QString::number(slide)));
        // Released by the page, not by the time limit.
        QVERIFY(sinceOpen.elapsed() < Home::bannerWaitLimit.count());
        if (pageLoads)
            QVERIFY(home()->grid()->coversInViewSettled());
    }

    void theBannersAreDecodedAtTheSizeTheyAreDrawn()
    {
        server->enqueue(ScriptedReply::json(200, bookPage(1, 5)));
        app = openApp(*server);
        BannerCarousel* carousel = home()->carousel();
        // The expected size is in device pixels: the part of the width that one slide takes, by
        // the full height, times the pixel ratio. A slide 800 by 300 at a ratio of 2 is decoded at
        // 1600 by 600.
        const QSize slide = (QSizeF(carousel->width() * BannerCarousel::viewportFraction, carousel->height())
            * carousel->devicePixelRatioF())
                                .toSize();
        QTRY_COMPARE(carousel->slidePicture(0).size(), slide);
        // A neighbour at rest keeps only the columns that peek into the view.
        for (const int neighbour : {1, carousel->count() - 1}) {
            QTRY_VERIFY(!carousel->slidePicture(neighbour).isNull());
            // The share is the part of the slide's width that its picture holds. It has to be
            // above 0, since an edge is in view, and well below 1.
            const double share = carousel->slidePictureShare(neighbour);
            QVERIFY2(share > 0 && share < 0.25, qPrintable(QString::number(share)));
            QCOMPARE(carousel->slidePicture(neighbour).height(), slide.height());
            // Just the width is cut and the height stays whole: a share of 0.1 of a slide 1600
            // wide is a picture 160 wide.
            QCOMPARE(carousel->slidePicture(neighbour).width(), qRound(share * slide.width()));
        }
    }

    void aSlideIsWholeBeforeItSlidesInAndGivesBackWhatLeavesTheView()
    {
        server->enqueue(ScriptedReply::json(200, bookPage(1, 5)));
        app = openApp(*server);
        BannerCarousel* carousel = home()->carousel();
        QTRY_VERIFY(!carousel->slidePicture(1).isNull());
        // The starting point of the test: at rest the neighbour has just its edge, so the whole
        // picture found later was made for the slide.
        QVERIFY(carousel->slidePictureShare(1) < 1);
        carousel->next();
        QTRY_VERIFY(carousel->position() > 0);
        // Checked without waiting as soon as the slide has begun to move. A picture completed
        // later would let a part of the banner come into view empty.
        QCOMPARE(carousel->slidePictureShare(1), 1.0);
        QTRY_COMPARE(carousel->position(), 1.0);
        // At rest again: the slide that left the middle keeps its edge, the one two
        // slides away nothing.
        QTRY_VERIFY(carousel->slidePictureShare(0) < 0.25);
        QVERIFY(carousel->slidePictureShare(0) > 0);
        // With slide 1 in the middle, the last slide is two steps to the left, past slide 0. It
        // was a neighbour before the move, and its picture is now given up.
        QTRY_VERIFY(carousel->slidePicture(carousel->count() - 1).isNull());
        QCOMPARE(carousel->slidePictureShare(1), 1.0);
    }
};

// Supplies main() with a QApplication and runs the slots of the class. The moc file is included
// after it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(HomeTest)
#include "tst_home.moc"
