// The category list and one category's screen in the real window against the fake
// service: loading rules, the progress item, end-of-scroll loading, failures.
#include "app_under_test.h"
#include "catalogue_fixtures.h"
#include "screen_test.h"
#include "ui/catalogue/book_grid_view.h"
#include "ui/catalogue/category_card.h"
#include "ui/catalogue/cover_strip.h"
#include "ui/pages/user/category/category_detail.h"
#include "ui/pages/user/category/category_page.h"
#include "ui/widgets/support/elided_label.h"
#include "ui/widgets/support/notfound.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QWheelEvent>

using namespace catalogue;
using namespace uitest;

namespace {
// A page of categories, each with a short list of `books` books.
QByteArray categoryPage(int page, int pages, int perPage, int books = 3)
{
    QByteArray list;
    for (int i = 0; i < perPage; ++i) {
        // Ids run on across pages: with 4 a page, page 1 holds 1 to 4 and page 2 starts at (2 - 1)
        // * 4 + 0 + 1 = 5, so a loaded page never repeats a category of the one before.
        const int id = (page - 1) * perPage + i + 1;
        // The comma goes before each entry but the first. Book ids start at id * 100, so category
        // 2 begins at 200 and the short lists of two categories do not share ids.
        list += (i ? "," : "") + categoryJson(id, "[" + booksJson(id * 100, books) + "]");
    }
    return R"({"data":)" + envelope(page, pages, pages * perPage, list) + "}";
}

// One category with page `page` of its books (20 a page) out of `total`.
QByteArray categoryWithBooks(int page, int total)
{
    // Rounds up: 25 books give 44 / 20 = 2 pages and 45 give 3. An empty category still counts as
    // one page, because 0 books would otherwise give 0.
    const int pages = std::max(1, (total + 19) / 20);
    // With 25 books, page 2 holds 25 - 20 = 5. A page past the end would come out negative and is
    // held at 0.
    const int count = std::clamp(total - (page - 1) * 20, 0, 20);
    // The record is category 4 whichever address was asked for, so a test can tell what the screen
    // takes from the answer from what it takes from the path.
    return R"({"data":)" + categoryJson(4, envelope(page, pages, total, booksJson((page - 1) * 20 + 1, count))) + "}";
}

// Ids in the order shown; a book without an id becomes -1, so the list keeps its length and the
// gap shows up in a comparison.
QList<int> idsOf(const std::vector<Book>& books)
{
    QList<int> ids;
    for (const Book& b : books)
        ids.append(b.id.value_or(-1));
    return ids;
}
}  // namespace

// A test scripts its replies and opens the window through openAt(), then reads the screen through
// list() or category(). Later replies are queued just before the scroll or click that asks for
// them.
class CategoryScreensTest : public uitest::ScreenTest {
    Q_OBJECT

    // Scripts the screen's replies, then opens the window at the path.
    void openAt(const QString& path, std::initializer_list<ScriptedReply> replies)
    {
        // Replies are queued before the window opens, since the first screen asks for its data as
        // soon as it is there. They are used in the order given.
        for (const ScriptedReply& reply : replies)
            server->enqueue(reply);
        app = openApp(*server, path);
        QVERIFY(app);
    }
    // The screen is looked up on each call and not kept, because navigation changes which one is
    // current: a test calls list() before the click that leaves the list and category() after it.
    CategoryPage* list() const { return current<CategoryPage>(*app); }
    CategoryDetail* category() const { return current<CategoryDetail>(*app); }

private Q_SLOTS:
    void theListShowsAProgressItemExactlyWhileMorePagesFollow_data()
    {
        QTest::addColumn<int>("pages");
        QTest::newRow("one page: no progress item") << 1;
        QTest::newRow("more pages: the progress item until the last") << 2;
    }
    void theListShowsAProgressItemExactlyWhileMorePagesFollow()
    {
        QFETCH(int, pages);
        openAt(QStringLiteral("/category"), {ScriptedReply::json(200, categoryPage(1, pages, 4))});
        // The reply comes in through the event loop, so the cards are waited for. Once they are
        // there, the area, the progress item and the query can be checked without waiting.
        QTRY_COMPARE(list()->cards().size(), 4);
        QCOMPARE(list()->area(), CategoryPage::Area::List);
        QCOMPARE(list()->loadMoreIndicator()->isVisible(), pages > 1);
        QCOMPARE(server->lastRequest().query, QByteArray("page=1"));
        if (pages == 1)
            return;

        QScrollBar* bar = list()->list()->verticalScrollBar();
        // Until the cards are laid out the bar has no range; setting its value then would move
        // nothing and no page would be asked for.
        QTRY_VERIFY(bar->maximum() > 0);
        server->enqueue(ScriptedReply::json(200, categoryPage(2, 2, 4)));
        bar->setValue(bar->maximum());
        // The second page is added to the first, 4 + 4 cards, and does not replace it.
        QTRY_COMPARE(list()->cards().size(), 8);
        QCOMPARE(server->lastRequest().query, QByteArray("page=2"));
        QVERIFY(!list()->loadMoreIndicator()->isVisible());
        // After the last page, reaching the end again must send nothing. The bar goes to the top
        // first because setting a value it already has emits no signal, and the wait gives an
        // unwanted request time to arrive.
        const int sent = server->requestCount();
        bar->setValue(0);
        bar->setValue(bar->maximum());
        QTest::qWait(100);
        QCOMPARE(server->requestCount(), sent);
    }

    void aCardShowsItsBooksAndSeeAllOpensTheCategory()
    {
        openAt(QStringLiteral("/category"), {ScriptedReply::json(200, categoryPage(1, 1, 2, 6))});
        QTRY_COMPARE(list()->cards().size(), 2);
        // The second card, so that a button wired to the first category would be noticed: its id
        // is 2 and its slug category-2.
        CategoryCard* card = list()->cards().at(1);
        QCOMPARE(card->height(), CategoryCard::cardHeight);
        // The name is cut to the card's width once the card is laid out.
        QTRY_COMPARE(card->nameLabel()->text(), QStringLiteral("Category 2"));
        QCOMPARE(card->strip()->books().size(), size_t(6));
        QCOMPARE(card->strip()->itemRect(0).size(), QSize(CoverStrip::itemWidth, CoverStrip::rowHeight));

        // The answer describes category 4 though category-2 is asked for. The path below must
        // follow the clicked card, the heading the answer.
        server->enqueue(ScriptedReply::json(200, categoryWithBooks(1, 45)));
        QTest::mouseClick(card->seeAllButton(), Qt::LeftButton);
        QTRY_COMPARE(app->router().currentPath(), QStringLiteral("/category/category-2"));
        // One click is one step: opening the category adds a single history entry.
        QCOMPARE(app->router().history().size(), 1);
        QTRY_COMPARE(category()->area(), CategoryDetail::Area::Books);
        // The heading counts the service's total, though only the first page is shown.
        QCOMPARE(category()->heading()->text(), QStringLiteral("Category: Category 4 (45 books)"));
        // categoryWithBooks(1, 45) sends clamp(45 - 0, 0, 20) = 20 books.
        QCOMPARE(category()->grid()->books().size(), size_t(20));
        QCOMPARE(server->lastRequest().path, QByteArray("/api/categories/category-2"));
    }

    // Names are shown as written (never read as markup) and cut with "…" after two
    // lines, the whole name in the tooltip.
    void aCategoryNameIsShownAsWrittenAndCutWithAnEllipsis_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cut");
        QTest::newRow("markup is text") << QStringLiteral("<h1>Big</h1>") << false;
        // 30 repeats of 15 characters make 450 before the closing words, far more than two lines
        // hold. Those last words can then be found only in the tooltip.
        QTest::newRow("a long name") << QStringLiteral("<b>Stories</b> ").repeated(30)
                + QStringLiteral("and the very last word")
                                     << true;
        // There is no space to break at, so the label has to cut inside the word.
        QTest::newRow("one long word") << QStringLiteral("W").repeated(400) << true;
    }
    void aCategoryNameIsShownAsWrittenAndCutWithAnEllipsis()
    {
        QFETCH(QString, name);
        QFETCH(bool, cut);
        // The name goes into the JSON unescaped, so a row's name must not contain a quote or a
        // backslash.
        const QByteArray record = "{\"id\":1,\"name\":\"" + name.toUtf8() + "\",\"slug\":\"c-1\",\"books\":[]}";
        openAt(
            QStringLiteral("/category"), {ScriptedReply::json(200, R"({"data":)" + envelope(1, 1, 1, record) + "}")});
        QTRY_COMPARE(list()->cards().size(), 1);
        ElidedLabel* label = list()->cards().first()->nameLabel();
        // The cut depends on the laid-out width, so nothing about the text is checked before the
        // label has one.
        QTRY_VERIFY(label->isVisible() && label->width() > 0);
        QCOMPARE(label->fullText(), name);
        QCOMPARE(label->isElided(), cut);
        // The label puts its own line breaks into the text, so each piece here is one drawn line.
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        QVERIFY(lines.size() <= 2);
        const QFontMetrics metrics(label->font());
        // Measured in the label's own font, no line may be wider than the room inside its margins;
        // the long single word is the hard case.
        for (const QString& line : lines)
            QVERIFY(metrics.horizontalAdvance(line) <= label->contentsRect().width());
        // Drawn as the text itself: as wide as the letters "<h1>", not as a heading.
        QVERIFY(label->height() <= 2 * metrics.lineSpacing() + 1);
        // QLabel's default format guesses from the text and would take "<h1>" for markup; plain
        // text turns the guessing off.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        if (!cut) {
            QCOMPARE(label->text(), name);
            QVERIFY(label->sizeHint().width() >= metrics.horizontalAdvance(name));
            QVERIFY(label->toolTip().isEmpty());
            return;
        }
        // The ellipsis belongs at the end of the last line, where the text stops.
        QVERIFY(lines.constLast().endsWith(QChar(0x2026)));
        // The tooltip is rich text that shows the whole name literally.
        QCOMPARE(QTextDocumentFragment::fromHtml(label->toolTip()).toPlainText().simplified(), name.simplified());
    }

    void aCategoryWithoutBooksShowsAnEmptyRow()
    {
        // Zero books still make a card with a strip and a visible name; the category is not
        // dropped from the list.
        openAt(QStringLiteral("/category"), {ScriptedReply::json(200, categoryPage(1, 1, 1, 0))});
        QTRY_COMPARE(list()->cards().size(), 1);
        QCOMPARE(list()->cards().first()->strip()->books().size(), size_t(0));
        QTRY_VERIFY(list()->cards().first()->nameLabel()->isVisible());
    }

    void theCoverRowScrollsSidewaysByWheelAndDrag()
    {
        openAt(QStringLiteral("/category"), {ScriptedReply::json(200, categoryPage(1, 1, 1, 12))});
        QTRY_COMPARE(list()->cards().size(), 1);
        CoverStrip* strip = list()->cards().first()->strip();
        // Twelve covers are wider than the row, but the bar has a range only after layout.
        QTRY_VERIFY(strip->horizontalScrollBar()->maximum() > 0);
        const QPoint at = strip->viewport()->rect().center();
        // One notch of an ordinary vertical wheel, with no sideways part: the strip must turn it
        // into horizontal movement.
        QWheelEvent wheel(
            at, strip->viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(strip->viewport(), &wheel);
        const int afterWheel = strip->horizontalScrollBar()->value();
        QVERIFY(afterWheel > 0);
        QTest::mousePress(strip->viewport(), Qt::LeftButton, {}, at);
        // The move is built by hand so that it carries the left button as held, which is what
        // makes it a drag.
        QMouseEvent move(QEvent::MouseMove, at - QPoint(100, 0), strip->viewport()->mapToGlobal(at - QPoint(100, 0)),
            Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(strip->viewport(), &move);
        QTest::mouseRelease(strip->viewport(), Qt::LeftButton, {}, at - QPoint(100, 0));
        // Dragging 100 pixels to the left moves the row on by exactly 100, counted from where the
        // wheel left it.
        QCOMPARE(strip->horizontalScrollBar()->value(), afterWheel + 100);
    }

    void listFailures_data()
    {
        QTest::addColumn<bool>("onFirstPage");
        QTest::newRow("first page: the message alone") << true;
        QTest::newRow("later page: the categories stay, Whoops") << false;
    }
    void listFailures()
    {
        QFETCH(bool, onFirstPage);
        // On the later row both replies are queued at once: the first answers the opening, the
        // second the scroll. Page 1 of 3 leaves more to ask for.
        if (onFirstPage)
            openAt(QStringLiteral("/category"), {ScriptedReply::json(500, failure)});
        else
            openAt(QStringLiteral("/category"),
                {ScriptedReply::json(200, categoryPage(1, 3, 4)), ScriptedReply::json(500, failure)});
        if (onFirstPage) {
            QTRY_COMPARE(list()->area(), CategoryPage::Area::Message);
            QCOMPARE(list()->message()->text(), QStringLiteral("Service down"));
            // A library that was down a moment is asked again from the message itself.
            auto* again = list()->findChild<QPushButton*>(QStringLiteral("tryAgain"));
            QVERIFY(again);
            QTRY_VERIFY(again->isVisible());
            // The good reply has to be waiting before the click that asks for it.
            server->enqueue(ScriptedReply::json(200, categoryPage(1, 1, 4)));
            QTest::mouseClick(again, Qt::LeftButton);
            QTRY_COMPARE(list()->cards().size(), 4);
            QCOMPARE(list()->area(), CategoryPage::Area::List);
            return;
        }
        QTRY_COMPARE(list()->cards().size(), 4);
        QScrollBar* bar = list()->list()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QTRY_COMPARE(cardTexts(app.get()), QStringList{QStringLiteral("Whoops! | Service down")});
        QCOMPARE(list()->cards().size(), 4);
        // After a failed page, scrolling to the end again sends no further request, so a service
        // that is down is not asked over and over. The wait lets a stray request show itself.
        const int sent = server->requestCount();
        bar->setValue(0);
        bar->setValue(bar->maximum());
        QTest::qWait(100);
        QCOMPARE(server->requestCount(), sent);
    }

    void aCategoryGrowsPageByPageAtTheEnd()
    {
        openAt(QStringLiteral("/category/category-4"), {ScriptedReply::json(200, categoryWithBooks(1, 25))});
        QTRY_COMPARE(category()->area(), CategoryDetail::Area::Books);
        BookGridView* grid = category()->grid();
        ScriptedReply second = ScriptedReply::json(200, categoryWithBooks(2, 25));
        // The delay holds the second page back while the loading state is checked.
        second.delayMs = 300;
        server->enqueue(second);
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        // Checked without waiting: the scroll itself must start the loading.
        QVERIFY(grid->loadingMore());
        // The progress item takes the whole width of the grid, not the place of one card.
        QCOMPARE(grid->loadMoreRect().width(), grid->viewport()->width());
        QTRY_COMPARE(grid->books().size(), size_t(25));
        // Four ids around the seam between the pages, from index 18: page 1 ends with 20 and page
        // 2 starts with 21, so nothing is lost, repeated or out of order.
        QCOMPARE(idsOf(grid->books()).mid(18, 4), (QList<int>{19, 20, 21, 22}));
        QCOMPARE(server->lastRequest().query, QByteArray("page=2"));
        QCOMPARE(category()->heading()->text(), QStringLiteral("Category: Category 4 (25 books)"));
    }

    void anyCategoryFailureShowsThePlaceholderLeadingHome_data()
    {
        QTest::addColumn<bool>("onFirstPage");
        QTest::newRow("first page") << true;
        QTest::newRow("second page") << false;
    }
    void anyCategoryFailureShowsThePlaceholderLeadingHome()
    {
        QFETCH(bool, onFirstPage);
        if (onFirstPage)
            openAt(QStringLiteral("/category/category-4"), {ScriptedReply::json(500, failure)});
        else
            openAt(QStringLiteral("/category/category-4"),
                {ScriptedReply::json(200, categoryWithBooks(1, 45)), ScriptedReply::json(500, failure)});
        // For the second page the failure comes only after the books are shown and the grid is
        // scrolled to its end.
        if (!onFirstPage) {
            QTRY_COMPARE(category()->area(), CategoryDetail::Area::Books);
            BookGridView* grid = category()->grid();
            grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        }
        // A failed second page also replaces the books already shown, unlike the category list,
        // which keeps its cards.
        QTRY_COMPARE(category()->area(), CategoryDetail::Area::NotFound);
        // The failure's own message shows under the placeholder.
        auto* reason = category()->notFound()->findChild<QLabel*>(QStringLiteral("reason"));
        QVERIFY(reason && reason->isVisible());
        QCOMPARE(reason->text(), QStringLiteral("Service down"));
        // A default reply and not a queued one, so the test need not know how many requests the
        // home screen sends.
        server->setDefaultReply(ScriptedReply::json(200, bookPage(1, 0)));
        QPushButton* refresh = nullptr;
        // The button is found by its text; if none matches, the pointer stays null and the next
        // check stops the test.
        for (auto* b : category()->notFound()->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Refresh"))
                refresh = b;
        QVERIFY(refresh);
        QTest::mouseClick(refresh, Qt::LeftButton);
        // Refresh leads to the home screen and does not ask for the category again.
        QTRY_COMPARE(app->router().currentPath(), QStringLiteral("/"));
    }

    void aBookCardOfACategoryOpensTheBook()
    {
        openAt(QStringLiteral("/category/category-4"), {ScriptedReply::json(200, categoryWithBooks(1, 5))});
        QTRY_COMPARE(category()->area(), CategoryDetail::Area::Books);
        BookGridView* grid = category()->grid();
        // The click goes to the viewport at the card's centre, since cardRect() gives a place in
        // the grid and not a widget to click.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cardRect(0).center());
        // Page 1 starts at book (1 - 1) * 20 + 1 = 1, so the first card is book-1.
        QTRY_COMPARE(app->router().currentPath(), QStringLiteral("/book/book-1"));
        QCOMPARE(app->router().history().size(), 1);
    }
};

QTEST_MAIN(CategoryScreensTest)
#include "tst_category_screens.moc"
