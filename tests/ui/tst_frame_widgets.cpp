// The frame's shared pieces: the text helper, the responsive helper and grid row, the
// message cards and snackbars, the busy overlay and the window buttons.
#include "app/my_app.h"
#include "core/helper/string_extension.h"
#include "routes/router.h"
#include "ui/theme/theme.h"
#include "ui/widgets/snackbar/awesome_snackbar_content.h"
#include "ui/widgets/snackbar/custom_snackbar.h"
#include "ui/widgets/snackbar/message_host.h"
#include "ui/widgets/support/busy_overlay.h"
#include "ui/widgets/support/custom_button.h"
#include "ui/widgets/support/material_icons.h"
#include "ui/widgets/support/responsive.h"
#include "ui/widgets/support/responsive_grid_row.h"
#include "ui/widgets/titlebar/drag_area.h"
#include "ui/widgets/titlebar/right_side.h"
#include "ui/widgets/titlebar/window_buttons.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// "6" spans 6 in every class; "xs=12,md=3" gives spans per class.
GridSpan parseSpan(const QString& text)
{
    // Text without an equals sign is read as one number, so "6" becomes GridSpan::all(6).
    if (!text.contains(QLatin1Char('=')))
        return GridSpan::all(text.toInt());
    // Only the classes named in the text are written; the others keep the default of a fresh
    // GridSpan. The rows that test falling back to a smaller class depend on that difference
    // between unset and set.
    GridSpan span;
    // Each part is cut at its equals sign: "xs=12,md=3" gives xs 12 and then md 3. A key that
    // matches none of the names below is dropped without notice, and a value that is not a number
    // becomes 0, so a typing mistake in a test row shows up only as a wrong placement.
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QString key = part.section(QLatin1Char('='), 0, 0);
        const int value = part.section(QLatin1Char('='), 1).toInt();
        if (key == QLatin1String("xs"))
            span.xs = value;
        if (key == QLatin1String("sm"))
            span.sm = value;
        if (key == QLatin1String("md"))
            span.md = value;
        if (key == QLatin1String("lg"))
            span.lg = value;
        if (key == QLatin1String("xl"))
            span.xl = value;
    }
    return span;
}

// Gives a test its own program window at a known size of 1280 by 800. The caller owns it, and the
// window goes when the pointer leaves the test's scope, so anything on the stack that is a child
// of it must be declared after it.
std::unique_ptr<MyApp> shownApp()
{
    auto app = std::make_unique<MyApp>();
    app->resize(1280, 800);
    app->show();
    // The result is not checked here because QVERIFY returns without a value on failure, which a
    // function returning a pointer cannot do.
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(app.get());
    return app;
}

// The pinned card whose content lies at the given window point, if any.
AwesomeSnackbarContent* cardAt(QWidget* window, QPoint point)
{
    // childAt gives the deepest visible child, often a label or button inside the card, so the
    // loop climbs the parents until it meets the card itself. With no child at the point, or no
    // card among the parents, it runs out and the result is null.
    for (QWidget* w = window->childAt(point); w; w = w->parentWidget())
        if (auto* card = qobject_cast<AwesomeSnackbarContent*>(w))
            return card;
    return nullptr;
}

QString titleOf(const AwesomeSnackbarContent* card)
{
    // A null card gives an empty title, so the polling checks can call this while a card is still
    // on its way in or out. A card that does exist must have a label with the object name "title".
    return card ? card->findChild<QLabel*>(QStringLiteral("title"))->text() : QString();
}

// "Title | message" of each pinned card, oldest first.
QStringList pinnedTexts(const MessageHost& host)
{
    QStringList texts;
    // The order is that of host.pinned(). The message label is used without a null check, so each
    // pinned widget must hold a QLabel named "message".
    for (QWidget* card : host.pinned())
        texts.append(titleOf(qobject_cast<AwesomeSnackbarContent*>(card)) + QStringLiteral(" | ")
            + card->findChild<QLabel*>(QStringLiteral("message"))->text());
    return texts;
}

}  // namespace

// QTest runs the private slots as tests in the order they are declared. A slot whose name ends in
// _data is not a test itself: it fills the table for the slot of the same name without that
// ending, which then runs once per row. The class has no fields, so each test builds the windows
// and messages it needs.
class TestFrameWidgets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyIconIsInTheIconFontDrawn()
    {
        // The icon font is registered under a name of its own (the package's WOFF2 copy
        // would be slow to open): every glyph the program draws must still be in it,
        // with no fallback font standing in.
        const QFont font = materialIconFont(24);
        // exactMatch is false when Qt has put another family in place of the one asked for.
        // Without this check the glyph loop could pass or fail on the wrong font.
        QVERIFY(QFontInfo(font).exactMatch());
        const QFontMetrics metrics(font);
        for (const char16_t glyph :
            {MaterialIcon::minimize, MaterialIcon::maximize, MaterialIcon::restore, MaterialIcon::close,
                MaterialIcon::chevronLeft, MaterialIcon::arrowDropDown, MaterialIcon::menu, MaterialIcon::arrowBack,
                MaterialIcon::clear, MaterialIcon::calendarToday, MaterialIcon::search, MaterialIcon::menuBook,
                MaterialIcon::arrowForward, MaterialIcon::helpOutline, MaterialIcon::mailOutline, MaterialIcon::mail,
                MaterialIcon::key, MaterialIcon::lock, MaterialIcon::person, MaterialIcon::locationPin,
                MaterialIcon::category, MaterialIcon::editNote, MaterialIcon::peopleOutline, MaterialIcon::newspaper,
                MaterialIcon::add, MaterialIcon::help, MaterialIcon::dns})
            QVERIFY2(metrics.inFontUcs4(glyph), qPrintable(QString::number(glyph, 16)));
    }

    void capitalizes_data();
    void capitalizes();
    void classifiesWidths_data();
    void classifiesWidths();
    void readsTheWindowWidthEachTime();
    void gridBreaksLinesPerSizeClass_data();
    void gridBreaksLinesPerSizeClass();
    void cardLayoutAtTheEdgeWidths();
    void cardTextStaysReadableOnShortWindows_data();
    void cardTextStaysReadableOnShortWindows();
    void kindIconFallsBackToFailure_data();
    void kindIconFallsBackToFailure();
    void cardShowsBottomLineOnlyWhenGiven();
    void cardTextsAreWholeAndClearOfTheClose_data();
    void cardTextsAreWholeAndClearOfTheClose();
    void pinnedCardsStackAndCloseOneByOne();
    void floatingSnackbarLeavesAfterItsTimeOrOnClose();
    void clicksBesideACardReachWhatIsUnderIt();
    void theSameMessageShownAgainReplacesIt();
    void theNewestMessageAboutASubjectStands();
    void messagesLeaveByThemselvesOrStay_data();
    void messagesLeaveByThemselvesOrStay();
    void busyOverlaySwallowsPointerAndKeys();
    void busyOverlayCoversCardsAndDialogs();
    void maximiseButtonFollowsTheWindowState();
    void windowButtonsKeepTheirIconOnHover();
    void aTitleBarMovesOnADragAndMaximisesOnADoubleClick();
    void scrollBarHandleStandsOutFromItsTrack_data();
    void scrollBarHandleStandsOutFromItsTrack();
    void styleSheetNamesOnlyKnownTokens();
    void buttonRolesDrawTheirFill_data();
    void buttonRolesDrawTheirFill();
};

// The rule in these rows is that the first character goes to upper case and everything after it to
// lower case.
void TestFrameWidgets::capitalizes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("one letter") << "a"
                                << "A";
    // Only the first character of the whole text is raised, not that of each word: "mcLEAN" comes
    // out as "mclean".
    QTest::newRow("mixed case") << "jOHN mcLEAN"
                                << "John mclean";
    // A digit has no upper case and stays as it is, but the letters after it are still lowered;
    // the capital does not move on to the first letter.
    QTest::newRow("digit first") << "1ST"
                                 << "1st";
    // The accented letter takes two bytes in UTF-8, so the text is decoded explicitly to make it a
    // single character that can change case.
    QTest::newRow("non-ascii") << QString::fromUtf8("éLAN") << QString::fromUtf8("Élan");
}

void TestFrameWidgets::capitalizes()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(toCapitalized(text), expected);
}

// The limits are 768 and 992, and each belongs to the wider kind. The last column is what
// scale(10) gives, so the factors are 0.8, 0.9 and 1.
void TestFrameWidgets::classifiesWidths_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("scaled10");
    QTest::newRow("0") << 0.0 << "mobile" << 8.0;
    // The fractional widths show that the comparison is made on the unrounded number: 767.5
    // rounded to 768 would already count as a tablet.
    QTest::newRow("767.5") << 767.5 << "mobile" << 8.0;
    QTest::newRow("768") << 768.0 << "tablet" << 9.0;
    QTest::newRow("991.9") << 991.9 << "tablet" << 9.0;
    QTest::newRow("992") << 992.0 << "desktop" << 10.0;
    QTest::newRow("1920") << 1920.0 << "desktop" << 10.0;
}

void TestFrameWidgets::classifiesWidths()
{
    QFETCH(double, width);
    QFETCH(QString, kind);
    QFETCH(double, scaled10);
    const Responsive r = Responsive::ofWidth(width);
    // All three answers are compared in every row, so a width that counted as two kinds at once,
    // or as none, would fail.
    QCOMPARE(r.isMobile(), kind == QLatin1String("mobile"));
    QCOMPARE(r.isTablet(), kind == QLatin1String("tablet"));
    QCOMPARE(r.isDesktop(), kind == QLatin1String("desktop"));
    QCOMPARE(r.scale(10), scaled10);
}

void TestFrameWidgets::readsTheWindowWidthEachTime()
{
    QWidget window;
    // There is no layout, so this child keeps a size of its own whatever the window does. The
    // answers below can only come from the width of the window around it.
    auto* inner = new QWidget(&window);
    window.resize(1000, 600);
    // One object is asked before and after the resize. Had it stored the width when it was made,
    // it would still answer desktop at 700.
    const Responsive r(inner);
    QVERIFY(r.isDesktop());
    window.resize(700, 600);
    QVERIFY(r.isMobile());
}

void TestFrameWidgets::gridBreaksLinesPerSizeClass_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("placement");  // per cell "line:start+span"

    QTest::newRow("three 6s on large") << 1100 << QStringList{"6", "6", "6"} << "0:0+6 0:6+6 1:0+6";
    QTest::newRow("overflow starts a line") << 1000 << QStringList{"8", "6", "4"} << "0:0+8 1:0+6 1:6+4";
    // With nothing given for the current class or a smaller one, a cell takes the full 12 columns.
    QTest::newRow("md=3 on extra-small") << 500 << QStringList{"md=3", "md=3"} << "0:0+12 1:0+12";
    QTest::newRow("md=3 on small") << 700 << QStringList{"md=3", "md=3"} << "0:0+12 1:0+12";
    QTest::newRow("md=3 on medium") << 800 << QStringList{"md=3", "md=3"} << "0:0+3 0:3+3";
    // A class without a span of its own uses that of the nearest smaller class that has one, so
    // md=3 also holds at 1300.
    QTest::newRow("md=3 on extra-large") << 1300 << QStringList{"md=3", "md=3"} << "0:0+3 0:3+3";
    // The span differs in each class, so the placement reveals which class the width was put in.
    // The rows below sit on the limits: 575 and 576 part 12 from 6, and 768, 992 and 1200 are the
    // first widths of the next classes.
    const QStringList all{"xs=12,sm=6,md=4,lg=3,xl=2", "xs=12,sm=6,md=4,lg=3,xl=2", "xs=12,sm=6,md=4,lg=3,xl=2"};
    QTest::newRow("575 is extra-small") << 575 << all << "0:0+12 1:0+12 2:0+12";
    QTest::newRow("576 is small") << 576 << all << "0:0+6 0:6+6 1:0+6";
    QTest::newRow("768 is medium") << 768 << all << "0:0+4 0:4+4 0:8+4";
    QTest::newRow("992 is large") << 992 << all << "0:0+3 0:3+3 0:6+3";
    QTest::newRow("1200 is extra-large") << 1200 << all << "0:0+2 0:2+2 0:4+2";
    // Both xs and md lie below lg, and the nearer one wins: each cell spans 6, not 12.
    QTest::newRow("lg falls back to md") << 1000 << QStringList{"xs=12,md=6", "xs=12,md=6", "xs=12,md=6"}
                                         << "0:0+6 0:6+6 1:0+6";
}

void TestFrameWidgets::gridBreaksLinesPerSizeClass()
{
    QFETCH(int, windowWidth);
    QFETCH(QStringList, cells);
    QFETCH(QString, placement);
    constexpr int cellHeight = 20;

    QWidget window;
    auto* row = new ResponsiveGridRow(&window);
    QList<QWidget*> widgets;
    for (const QString& cell : cells) {
        auto* w = new QWidget;
        w->setFixedHeight(cellHeight);
        row->addWidget(w, parseSpan(cell));
        widgets.append(w);
    }
    window.resize(windowWidth, 300);
    window.show();
    // Lays the cells out at once, so the geometry read below does not depend on when a posted
    // layout request is delivered.
    row->activate();

    const QStringList expected = placement.split(QLatin1Char(' '));
    for (int i = 0; i < widgets.size(); ++i) {
        const int line = expected[i].section(QLatin1Char(':'), 0, 0).toInt();
        const QString segments = expected[i].section(QLatin1Char(':'), 1);
        const int start = segments.section(QLatin1Char('+'), 0, 0).toInt();
        const int span = segments.section(QLatin1Char('+'), 1).toInt();
        const QRect g = widgets[i]->geometry();
        QCOMPARE(g.y(), line * cellHeight);
        QCOMPARE(g.x(), windowWidth * start / 12);
        // The width is the distance between two rounded edges, so neighbours meet with no gap or
        // overlap. For "1:6+4" at 1000 the edges are 1000 * 6 / 12 = 500 and 1000 * 10 / 12 = 833,
        // which makes the cell 333 wide.
        QCOMPARE(g.width(), windowWidth * (start + span) / 12 - windowWidth * start / 12);
    }
    // The line breaking can also be asked for by itself, with plain spans and no widgets. It
    // answers with cell indices per line: the first two cells, then the third.
    QCOMPARE(ResponsiveGridRow::breakLines({6, 6, 6}), (std::vector<std::vector<int>>{{0, 1}, {2}}));
}

void TestFrameWidgets::cardLayoutAtTheEdgeWidths()
{
    // 992 is both medium and wide: the title uses 3% of H, the card a third of the band,
    // the badge 12.5% of W.
    const SnackbarLayout at992 = SnackbarLayout::compute(992, 992, 800);
    QVERIFY(at992.medium && at992.wide && !at992.narrow);
    // 3% of the height of 800.
    QCOMPARE(at992.titleFontSize, 24.0);
    QCOMPARE(at992.cardAreaWidth, 992.0 / 3);
    QCOMPARE(at992.badgeLeft, 0.125 * 992);
    // At this width the margin is a tenth of 992. It drops to 0 once the window is no longer
    // medium, as the 1280 case shows.
    QCOMPARE(at992.cardMargin, 99.2);

    // 768 is narrow for a card (unlike the responsive helper): 1% gaps, 2.5% title.
    const SnackbarLayout at768 = SnackbarLayout::compute(768, 768, 800);
    QVERIFY(at768.narrow && !at768.medium && !at768.wide);
    QCOMPARE(at768.titleFontSize, 20.0);
    QCOMPARE(at768.cardAreaX, 7.68);
    // The 1% gap is taken off on both sides: 768 - 15.36 leaves 752.64.
    QCOMPARE(at768.cardAreaWidth, 768 - 2 * 7.68);
    QCOMPARE(at768.badgeLeft, 0.02 * 768);

    const SnackbarLayout at1280 = SnackbarLayout::compute(1280, 1280, 800);
    QVERIFY(at1280.wide && !at1280.medium);
    QCOMPARE(at1280.cardMargin, 0.0);
    // 5% of 1280.
    QCOMPARE(at1280.paddingX, 64.0);
}

// Each size is a share of the window height with a lower limit: 16 for the title, 12 for the text
// and 14 for the close icon.
void TestFrameWidgets::cardTextStaysReadableOnShortWindows_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<double>("title");
    QTest::addColumn<double>("body");
    QTest::addColumn<double>("closeIcon");
    // The smallest window: the shares of its height alone would be 12, 7.68 and 10.56.
    QTest::newRow("740x480") << QSize(740, 480) << 16.0 << 12.0 << 14.0;
    // At a height of 500 the shares would be 15, 8 and 11, still below all three limits although
    // the window is wide.
    QTest::newRow("1280x500") << QSize(1280, 500) << 16.0 << 12.0 << 14.0;
    // Tall enough: the shares stand.
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 0.03 * 1080 << 0.016 * 1080 << 0.022 * 1080;
}

void TestFrameWidgets::cardTextStaysReadableOnShortWindows()
{
    QFETCH(QSize, window);
    QFETCH(double, title);
    QFETCH(double, body);
    QFETCH(double, closeIcon);
    const SnackbarLayout l = SnackbarLayout::compute(window.width(), window.width(), window.height());
    QCOMPARE(l.titleFontSize, title);
    QCOMPARE(l.bodyFontSize, body);
    QCOMPARE(l.closeIconHeight, closeIcon);
}

// An icon belongs to a kind only if both the name and the colour match.
void TestFrameWidgets::kindIconFallsBackToFailure_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("color");
    QTest::addColumn<QString>("icon");
    QTest::newRow("failure") << "failure" << 0xFFC72C41u << "failure";
    QTest::newRow("success") << "success" << 0xFF2D6A4Fu << "success";
    QTest::newRow("warning") << "warning" << 0xFFFCA652u << "warning";
    QTest::newRow("help") << "help" << 0xFF3282B8u << "help";
    // This has the colour of help under a name that is not known, so the colour alone is not
    // enough to pick the help icon.
    QTest::newRow("unknown kind") << "info" << 0xFF3282B8u << "failure";
    // The reverse case: a known name with another colour falls back as well.
    QTest::newRow("success name, other colour") << "success" << 0xFF000000u << "failure";
}

void TestFrameWidgets::kindIconFallsBackToFailure()
{
    QFETCH(QString, name);
    QFETCH(uint, color);
    QFETCH(QString, icon);
    QCOMPARE(kindIconPath({name, color}), QStringLiteral(":/lib/assets/snackbar/types/%1.svg").arg(icon));
    // The path points into the resources built into the program. Comparing the text alone would
    // not notice an icon that was never added to them.
    QVERIFY(QFile::exists(kindIconPath({name, color})));
}

void TestFrameWidgets::cardShowsBottomLineOnlyWhenGiven()
{
    QWidget window;
    window.resize(1000, 700);
    // Both cards are children of the window, which deletes them at the end of the test.
    auto* plain
        = new AwesomeSnackbarContent("Oh No!", "Something failed", ContentType::failure, {}, std::nullopt, &window);
    auto* withBottom = new AwesomeSnackbarContent(
        "Oh No!", "Something failed", ContentType::failure, {}, QStringLiteral("Try again later"), &window);
    window.show();
    // Without a bottom line its label is not created at all, rather than left empty: two labels
    // against three. Any further QLabel put into the card changes these counts.
    QCOMPARE(plain->findChildren<QLabel*>().size(), 2);
    QCOMPARE(withBottom->findChildren<QLabel*>().size(), 3);
    // At an equal width the extra line must add height; otherwise it would be squeezed into the
    // room of the message.
    QVERIFY(withBottom->heightForWidth(1000) > plain->heightForWidth(1000));
}

// A card's title and text are drawn whole at every width: a title too long for its
// line goes on to a second one rather than under the ×, an address is not broken
// inside, and nothing is justified.
void TestFrameWidgets::cardTextsAreWholeAndClearOfTheClose_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("smallest") << 740;
    QTest::newRow("laptop") << 1280;
    QTest::newRow("wide") << 1920;
}

void TestFrameWidgets::cardTextsAreWholeAndClearOfTheClose()
{
    QFETCH(int, width);
    QWidget window;
    // The window has the shape 16:9, with the height rounded down: 740 gives 416 and 1280 gives
    // 720.
    window.resize(width, width * 9 / 16);
    // A long word without spaces: the only places to break it would be inside the address, at its
    // hyphens, dots or slashes.
    const QString address = QStringLiteral("https://library-of-the-far-north.example.org/api/");
    auto* card = new AwesomeSnackbarContent(QStringLiteral("Library address changed"),
        QStringLiteral("This desk now uses the library at %1.").arg(address), ContentType::help, {}, std::nullopt,
        &window);
    // The window has no layout, so the card must be given the height it asks for at this width.
    // Otherwise the label checks below would measure a size nobody chose.
    card->resize(width, card->heightForWidth(width));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* title = card->findChild<QLabel*>(QStringLiteral("title"));
    auto* message = card->findChild<QLabel*>(QStringLiteral("message"));
    // geometry() counts from the parent, so this comparison means something only while the title
    // and the close button share the same parent.
    QVERIFY(!title->geometry().intersects(card->closeButton()->geometry()));
    for (QLabel* label : {title, message}) {
        // As plain text, characters such as angle brackets in a message are shown and not read as
        // markup.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(!(label->alignment() & Qt::AlignJustify));
        // A label lower than its wrapped text needs would cut off the last line. The failure text
        // names the label and both heights.
        QVERIFY2(label->height() >= label->heightForWidth(label->width()),
            qPrintable(label->text()
                + QStringLiteral(": %1 < %2").arg(label->height()).arg(label->heightForWidth(label->width()))));
    }
    // The address stands whole on one line of the message.
    const QFontMetrics metrics(message->font());
    // The full stop follows the address with no space between them, so it has to fit on the same
    // line and is measured with it.
    QVERIFY(metrics.horizontalAdvance(address + QLatin1Char('.')) <= message->width());
}

void TestFrameWidgets::pinnedCardsStackAndCloseOneByOne()
{
    auto app = shownApp();
    // This one is named because its entry is asked for later. The second snackbar below is a
    // temporary: the host keeps the card after the object that showed it is gone.
    CustomSnackbar first(&app->messages());
    first.showMaterial("Oh No!", ContentType::failure, "first");
    CustomSnackbar(&app->messages()).showMaterial("Whoops!", ContentType::failure, "second");

    auto* older = qobject_cast<AwesomeSnackbarContent*>(first.entry());
    QVERIFY(older);
    // cardRect() is in the card's own coordinates and excludes the free band around it, so its
    // corner is mapped to the window before it is compared. The widget itself spans the whole
    // window width.
    QCOMPARE(older->mapTo(app.get(), older->cardRect().topLeft().toPoint()).y(), MessageHost::pinnedTop);
    QCOMPARE(older->width(), app->width());
    // Both cards lie at the same place, so this one point finds whichever is on top: first the
    // newer, then the older once that is closed.
    const QPoint inCard = older->mapTo(app.get(), older->cardRect().center().toPoint());
    QCOMPARE(titleOf(cardAt(app.get(), inCard)), QStringLiteral("Whoops!"));

    // A screen change leaves the cards in place.
    app->router().replaceWith(QStringLiteral("/category"));
    QCOMPARE(app->messages().pinned().size(), 2);

    // Only the top card is closed. The count and the card at the point are polled, since the card
    // need not be gone when the click returns.
    QTest::mouseClick(cardAt(app.get(), inCard)->closeButton(), Qt::LeftButton);
    QTRY_COMPARE(app->messages().pinned().size(), 1);
    QTRY_COMPARE(titleOf(cardAt(app.get(), inCard)), QStringLiteral("Oh No!"));
    // The older card was never closed until now, so the pointer taken at the start still holds.
    QTest::mouseClick(older->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!cardAt(app.get(), inCard));
}

void TestFrameWidgets::floatingSnackbarLeavesAfterItsTimeOrOnClose()
{
    // Fixes the normal display time at four seconds; the tests that wait for a message to leave
    // set a shorter one.
    QCOMPARE(MessageHost::defaultDisplayTime, std::chrono::milliseconds(4000));
    auto app = shownApp();
    MessageHost& host = app->messages();

    CustomSnackbar(&host).showSnackbar("Hooray!", "Book Added Successfully");
    // The text differs from the first, so this is a second message and waits its turn; an equal
    // one would replace the first.
    CustomSnackbar(&host).showSnackbar("Success!", "queued behind the first");
    auto* shown = qobject_cast<AwesomeSnackbarContent*>(host.currentFloating());
    QVERIFY(shown);
    QCOMPARE(shown->kind(), ContentType::success);
    QCOMPARE(titleOf(shown), QStringLiteral("Hooray!"));
    // The lower edge must lie inside the window but within 30 pixels of its bottom: between 770
    // and 800 at this height.
    QVERIFY(shown->geometry().bottom() < app->height());
    QVERIFY(shown->geometry().bottom() > app->height() - 30);

    QTest::mouseClick(shown->closeButton(), Qt::LeftButton);
    // Closing the card on screen brings up the next one from the queue. While neither is shown,
    // titleOf gets a null card and the check goes on polling.
    QTRY_COMPARE(titleOf(qobject_cast<AwesomeSnackbarContent*>(host.currentFloating())), QStringLiteral("Success!"));
    // Clears away the second message, so that nothing stands before the timed one.
    host.hideCurrentFloating();

    auto* timed = new AwesomeSnackbarContent("Hooray!", "short", ContentType::success, {});
    host.showFloating(timed, std::chrono::milliseconds(100));
    // The snackbar before it may still be leaving, so the new one is waited for. From here on the
    // pointer serves only for comparison, as the card may go at any moment.
    QTRY_COMPARE(host.currentFloating(), timed);
    QTRY_VERIFY(!host.currentFloating());
}

void TestFrameWidgets::clicksBesideACardReachWhatIsUnderIt()
{
    auto app = shownApp();
    QWidget* screen = app->router().currentScreen();
    // One button under the card's band beside the card, one under the card itself.
    auto* beside = new QPushButton(QStringLiteral("Beside"), screen);
    auto* under = new QPushButton(QStringLiteral("Under"), screen);
    CustomSnackbar card(&app->messages());
    card.showMaterial("Oh No!", ContentType::failure, "a failure");
    auto* shown = qobject_cast<AwesomeSnackbarContent*>(card.entry());
    QVERIFY(shown);
    // The visible card in window coordinates. The widget is as wide as the window, so its own
    // geometry would not tell the card from the band beside it.
    const QRect cardInWindow(
        shown->mapTo(app.get(), shown->cardRect().topLeft().toPoint()), shown->cardRect().size().toSize());
    QVERIFY(cardInWindow.left() > 120);  // a wide window: the card takes the middle third
    // setGeometry counts from the screen, not from the window, so the screen's offset in the
    // window is taken off. The button covers x 10 to 110, which is why the card must begin beyond
    // 120.
    beside->setGeometry(
        QRect(QPoint(10, cardInWindow.center().y() - 15) - screen->mapTo(app.get(), QPoint()), QSize(100, 30)));
    // Half of 100 by 30 is taken off the centre, so this button lies wholly behind the middle of
    // the card.
    under->setGeometry(
        QRect(cardInWindow.center() - QPoint(50, 15) - screen->mapTo(app.get(), QPoint()), QSize(100, 30)));
    beside->show();
    under->show();
    // Keeps the card above its sibling widgets, so that the clicks below depend on the card's
    // shape and not on the stacking order.
    shown->raise();
    QSignalSpy besideClicks(beside, &QPushButton::clicked);
    QSignalSpy underClicks(under, &QPushButton::clicked);

    // Clicks go through the window, which finds the widget under the pointer.
    QTest::mouseClick(app->windowHandle(), Qt::LeftButton, {}, beside->mapTo(app.get(), beside->rect().center()));
    QCOMPARE(besideClicks.count(), 1);
    // The click has to take this route: sent straight to the button, it would be counted even with
    // the card lying over it.
    QTest::mouseClick(app->windowHandle(), Qt::LeftButton, {}, under->mapTo(app.get(), under->rect().center()));
    QCOMPARE(underClicks.count(), 0);  // the card itself still takes its clicks
    QCOMPARE(app->messages().pinned().size(), 1);
    // The badge above the card is part of it too.
    QCOMPARE(cardAt(app.get(), cardInWindow.topLeft() + QPoint(int(0.02 * app->width()) + 6, -2)), shown);
}

void TestFrameWidgets::theSameMessageShownAgainReplacesIt()
{
    auto app = shownApp();
    MessageHost& host = app->messages();
    // Four equal messages must leave one card. The count is polled, as the replaced ones may take
    // a moment to go.
    for (int i = 0; i < 4; ++i)
        CustomSnackbar(&host).showMaterial("Oh No!", ContentType::failure, "The service is down");
    QTRY_COMPARE(host.pinned().size(), 1);
    // Another text, or the same text with a bottom line, is another message.
    CustomSnackbar(&host).showMaterial("Oh No!", ContentType::failure, "Something else");
    CustomSnackbar(&host).showMaterial(
        "Oh No!", ContentType::failure, "The service is down", QStringLiteral("Try later"));
    QTRY_COMPARE(host.pinned().size(), 3);
    // The newest copy lies on top.
    CustomSnackbar again(&host);
    again.showMaterial("Oh No!", ContentType::failure, "The service is down");
    QTRY_COMPARE(host.pinned().size(), 3);
    QCOMPARE(host.pinned().constLast(), again.entry());

    // Snackbars too: one on screen and one waiting, not a queue of copies.
    for (int i = 0; i < 3; ++i) {
        CustomSnackbar(&host).showSnackbar("Hooray!", "Book Added Successfully");
        CustomSnackbar(&host).showSnackbar("Success!", "Book successfully borrowed");
    }
    QVERIFY(host.currentFloating());
    // The message on screen is not part of this count, so two different messages make a queue of
    // one.
    QCOMPARE(host.queuedFloating(), 1);
}

// A newer outcome of the same subject takes the place of the older messages about it,
// pinned, floating or waiting; other subjects' messages and the ones without a subject
// stay; a withdrawn subject's messages go.
void TestFrameWidgets::theNewestMessageAboutASubjectStands()
{
    auto app = shownApp();
    MessageHost& host = app->messages();
    const QString account = QStringLiteral("account");
    // No subject is given, so no later message about a subject may remove this one; it stays to
    // the end of the test.
    CustomSnackbar(&host).showMaterial("Whoops!", ContentType::failure, "No subject");
    CustomSnackbar(&host, QStringLiteral("other")).showMaterial("Oh No!", ContentType::failure, "Other subject");
    CustomSnackbar(&host, account).showMaterial("Sign in to borrow", ContentType::help, "Sign in first");
    // The title, the kind and the text all differ from the message before. The shared subject
    // alone makes this one take its place.
    CustomSnackbar(&host, account).showMaterial("Wrong Credentials", ContentType::failure, "Incorrect");
    QTRY_COMPARE(pinnedTexts(host),
        (QStringList{"Whoops! | No subject", "Oh No! | Other subject", "Wrong Credentials | Incorrect"}));
    // A success about it leaves by itself, and leaves nothing older about it behind.
    host.setDisplayTime(std::chrono::milliseconds(100));
    CustomSnackbar(&host, account).showMaterial("Success", ContentType::success, "Signed in");
    QTRY_COMPARE(pinnedTexts(host), (QStringList{"Whoops! | No subject", "Oh No! | Other subject"}));

    // Snackbars: the one on screen and one waiting give way to a failure of their subject.
    host.setDisplayTime(std::chrono::milliseconds(10000));
    const QString category = QStringLiteral("record:/admin/category");
    // The first snackbar goes on screen and the second waits, which gives one of each for the
    // failures below to remove.
    CustomSnackbar(&host, QStringLiteral("third")).showSnackbar("Hooray!", "Book Added Successfully");
    CustomSnackbar(&host, category).showSnackbar("Hooray!", "Category Added Successfully");
    QCOMPARE(host.queuedFloating(), 1);
    // This takes out the waiting snackbar and must leave the one on screen, which is about another
    // subject.
    CustomSnackbar(&host, category).showMaterial("Oh No!", ContentType::failure, "name already taken");
    QCOMPARE(host.queuedFloating(), 0);
    QVERIFY(host.currentFloating());
    CustomSnackbar(&host, QStringLiteral("third")).showMaterial("Oh No!", ContentType::failure, "Book refused");
    QTRY_VERIFY(!host.currentFloating());
    // No subject, other subject, the refused category and the refused book.
    QTRY_COMPARE(pinnedTexts(host).size(), 4);

    // Withdrawing removes the messages about a subject without putting a new one in their place.
    host.withdraw(QStringLiteral("other"));
    host.withdraw(QString());  // no subject: nothing
    QTRY_COMPARE(pinnedTexts(host),
        (QStringList{"Whoops! | No subject", "Oh No! | name already taken", "Oh No! | Book refused"}));
}

void TestFrameWidgets::messagesLeaveByThemselvesOrStay_data()
{
    QTest::addColumn<QString>("shownBy");
    QTest::addColumn<QString>("heldBy");
    // Empty when nothing holds the message; otherwise the pointer rests on the card or the
    // keyboard focus is on its close button.
    QTest::addColumn<bool>("leavesWhileHeld");
    QTest::newRow("a pinned success leaves") << "success"
                                             << "" << true;
    QTest::newRow("not while the pointer is on it") << "success"
                                                    << "pointer" << false;
    QTest::newRow("not while the keyboard is in it") << "success"
                                                     << "keyboard" << false;
    QTest::newRow("a pinned failure stays until closed") << "failure"
                                                         << "" << false;
    QTest::newRow("a snackbar stays while the pointer is on it") << "snackbar"
                                                                 << "pointer" << false;
}

void TestFrameWidgets::messagesLeaveByThemselvesOrStay()
{
    QFETCH(QString, shownBy);
    QFETCH(QString, heldBy);
    QFETCH(bool, leavesWhileHeld);
    auto app = shownApp();
    // Keyboard focus is only given in an active window; without this wait the keyboard row would
    // hold nothing.
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    MessageHost& host = app->messages();
    // Must come before the message is shown, so that its time is the short one.
    host.setDisplayTime(std::chrono::milliseconds(100));
    // The pointer starts away from where the message appears.
    QTest::mouseMove(app->windowHandle(), QPoint(5, app->height() / 2));

    CustomSnackbar messages(&host);
    if (shownBy == QLatin1String("snackbar"))
        messages.showSnackbar("Hooray!", "Book Added Successfully");
    else
        messages.showMaterial(
            "Title", shownBy == QLatin1String("success") ? ContentType::success : ContentType::failure, "text");
    // A snackbar is found through the host, a pinned card through the object that showed it.
    auto* message = qobject_cast<AwesomeSnackbarContent*>(
        shownBy == QLatin1String("snackbar") ? host.currentFloating() : messages.entry());
    QVERIFY(message);
    const QPoint onCard = message->mapTo(app.get(), message->cardRect().center().toPoint());
    if (heldBy == QLatin1String("pointer"))
        QTest::mouseMove(app->windowHandle(), onCard);
    if (heldBy == QLatin1String("keyboard"))
        message->closeButton()->setFocus(Qt::TabFocusReason);
    // Covers both kinds with one question, which works because this window shows no other message.
    const auto shownNow = [&] { return !host.pinned().isEmpty() || host.currentFloating(); };

    if (leavesWhileHeld) {
        QTRY_VERIFY(!shownNow());
        return;
    }
    // Four display times: a message that was going to leave by itself would have done so.
    QTest::qWait(400);
    QVERIFY(shownNow());
    // Not held and still here: this is the pinned failure, which goes only when it is closed.
    if (heldBy.isEmpty()) {
        QTest::mouseClick(message->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!shownNow());
        return;
    }
    // Let go: it leaves within a display time.
    QTest::mouseMove(app->windowHandle(), QPoint(5, app->height() / 2));
    message->closeButton()->clearFocus();
    // Ten display times at most, far less than the default wait, so a message that is slow to go
    // after the release fails.
    QTRY_VERIFY_WITH_TIMEOUT(!shownNow(), 1000);
}

void TestFrameWidgets::busyOverlaySwallowsPointerAndKeys()
{
    auto app = shownApp();
    QWidget* screen = app->router().currentScreen();
    auto* field = new QLineEdit(screen);
    auto* button = new QPushButton(QStringLiteral("Press"), screen);
    field->setGeometry(20, 200, 200, 30);
    button->setGeometry(20, 260, 100, 30);
    field->show();
    button->show();
    // The field has the focus before the overlay appears, the state in which typed keys would
    // otherwise go straight to it.
    field->setFocus();
    QSignalSpy clicks(button, &QPushButton::clicked);

    app->busyOverlay().show();
    // QTest hands these events to the widget by default, without asking what lies on top. Covering
    // the widgets is therefore not enough: the overlay has to stop the events themselves.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClicks(field, QStringLiteral("abc"));
    QTest::mouseClick(app->findChild<RightSide*>()->accountButton(), Qt::LeftButton);
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(field->text(), QString());
    // No menu means that the click on the account button was swallowed as well, in the title bar
    // and not only on the screen.
    QVERIFY(!app->findChild<RightSide*>()->accountMenu());

    // The same actions work once the overlay is hidden, which proves that the overlay stopped them
    // and not a mistake in the set-up.
    app->busyOverlay().hide();
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClicks(field, QStringLiteral("abc"));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(field->text(), QStringLiteral("abc"));
}

void TestFrameWidgets::busyOverlayCoversCardsAndDialogs()
{
    auto app = shownApp();
    CustomSnackbar card(&app->messages());
    card.showMaterial("Oh No!", ContentType::failure, "under the overlay");
    // The dialog is on the stack and also a child of the window. Being declared after the window,
    // it is destroyed first and is not deleted a second time by its parent.
    QDialog dialog(app.get());
    auto* ok = new QPushButton(QStringLiteral("Ok"), &dialog);
    QSignalSpy okClicks(ok, &QPushButton::clicked);
    dialog.resize(300, 200);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    app->busyOverlay().show();
    // The overlay must be the topmost widget at a point inside the pinned card, so it lies above
    // the cards and not just above the screen.
    const QPoint inCard = card.entry()->mapTo(app.get(), card.entry()->rect().center());
    QCOMPARE(app->childAt(inCard), &app->busyOverlay());
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(okClicks.count(), 0);
    // The dialog is dimmed too.
    QVERIFY(dialog.childAt(ok->geometry().center()) != ok);

    app->busyOverlay().hide();
    // After hiding, nothing may remain over the dialog: the button is found at its own centre
    // again.
    QCOMPARE(dialog.childAt(ok->geometry().center()), ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(okClicks.count(), 1);
}

void TestFrameWidgets::maximiseButtonFollowsTheWindowState()
{
    auto app = shownApp();
    WindowButtons* buttons = app->findChild<RightSide*>()->windowButtons();
    QCOMPARE(buttons->maximizeGlyph(), MaterialIcon::maximize);

    app->showMaximized();
    // The window system may report the new state later, so the state is polled first and the glyph
    // after it.
    QTRY_VERIFY(app->isMaximized());
    QTRY_COMPARE(buttons->maximizeGlyph(), MaterialIcon::restore);

    // The same button now restores the window, and its glyph must go back with the state.
    QTest::mouseClick(buttons->maximizeButton(), Qt::LeftButton);
    QTRY_VERIFY(!app->isMaximized());
    QCOMPARE(buttons->maximizeGlyph(), MaterialIcon::maximize);

    QTest::mouseClick(buttons->closeButton(), Qt::LeftButton);
    // Closing hides the window, but the test still owns the object, so its visibility can be asked
    // afterwards.
    QTRY_VERIFY(!app->isVisible());
}

// Under the pointer a window button is tinted, its glyph still drawn on it: never a
// plain box.
void TestFrameWidgets::windowButtonsKeepTheirIconOnHover()
{
    auto app = shownApp();
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    auto* buttons = app->router().currentScreen()->findChild<WindowButtons*>();
    QVERIFY(buttons);
    for (CustomButton* button : {buttons->minimizeButton(), buttons->maximizeButton()}) {
        // Taken before the pointer reaches the button, as the picture to compare the hover with.
        const QImage idle = button->grab().toImage();
        QTest::mouseMove(app->windowHandle(), button->mapTo(app.get(), button->rect().center()));
        // The second picture makes sense only once Qt knows that the pointer is over the button.
        QTRY_VERIFY(button->underMouse());
        QCoreApplication::processEvents();
        const QImage hovered = button->grab().toImage();
        QVERIFY(hovered != idle);  // the hover shows
        // The limits start the wrong way round, so the first pixel sets both of them.
        int darkest = 255, brightest = 0;
        for (int x = 0; x < hovered.width(); ++x)
            for (int y = 0; y < hovered.height(); ++y) {
                const int l = hovered.pixelColor(x, y).lightness();
                darkest = std::min(darkest, l);
                brightest = std::max(brightest, l);
            }
        // A plain box has one lightness, or nearly so, and a range close to 0. Only a glyph that
        // stands out from its background gives more than 100 of the 255 steps.
        QVERIFY2(brightest - darkest > 100, qPrintable(QStringLiteral("%1..%2").arg(darkest).arg(brightest)));
        // The range alone would also pass for a light glyph on a middle tone; this asks for dark
        // pixels too.
        QVERIFY2(darkest < 100, qPrintable(QString::number(darkest)));
    }
    QTest::mouseMove(app->windowHandle(), QPoint(5, app->height() / 2));
}

// A press alone starts no move (a window manager would take the pointer and the double
// click with it); a drag past the drag distance does, once; a double-click maximises.
void TestFrameWidgets::aTitleBarMovesOnADragAndMaximisesOnADoubleClick()
{
    auto app = shownApp();
    DragArea* area = nullptr;
    // A screen can hold several drag areas. Hidden ones and those of 40 pixels or less are passed
    // over, and the last that remains is used.
    for (auto* candidate : app->router().currentScreen()->findChildren<DragArea*>())
        if (candidate->isVisible() && candidate->width() > 40)
            area = candidate;
    QVERIFY(area);
    QSignalSpy moves(area, &DragArea::moveStarted);
    const QPoint at = area->rect().center();
    QTest::mousePress(area, Qt::LeftButton, {}, at);
    QTest::mouseRelease(area, Qt::LeftButton, {}, at);
    // The double-click follows a plain press and release at the same point, and none of these may
    // have started a move.
    QTest::mouseDClick(area, Qt::LeftButton, {}, at);
    QTRY_VERIFY(app->isMaximized());
    QCOMPARE(moves.count(), 0);
    QTest::mouseDClick(area, Qt::LeftButton, {}, at);
    QTRY_VERIFY(!app->isMaximized());

    QTest::mousePress(area, Qt::LeftButton, {}, at);
    // The event is built by hand to say exactly what is needed: no button changed, the left one is
    // held. One pixel is less than the drag distance, so nothing may start yet.
    QMouseEvent nudge(QEvent::MouseMove, QPointF(at + QPoint(1, 0)), area->mapToGlobal(QPointF(at + QPoint(1, 0))),
        Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(area, &nudge);
    QCOMPARE(moves.count(), 0);
    // Measured from the press and 2 pixels past the platform's limit: with a distance of 10 the
    // pointer is 12 away.
    const QPoint far = at + QPoint(QApplication::startDragDistance() + 2, 0);
    // The second, equal event stands for the rest of the drag. It must not start another move, so
    // the count stays at one.
    for (int i = 0; i < 2; ++i) {
        QMouseEvent drag(
            QEvent::MouseMove, QPointF(far), area->mapToGlobal(QPointF(far)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(area, &drag);
    }
    QCOMPARE(moves.count(), 1);
    QTest::mouseRelease(area, Qt::LeftButton, {}, far);
}

namespace {
// Relative luminance and contrast ratio as the accessibility guidelines define them.
double luminance(QColor c)
{
    // Turns a stored channel value from 0 to 1 into linear light. White gives 1 in each channel
    // and the weights below add up to 1, so white has luminance 1 and black 0.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
// The order of the colours does not matter, as the lighter one always goes on top. Black and white
// give 1.05 / 0.05 = 21, equal colours give 1, and the added 0.05 keeps the divisor above zero.
double contrast(QColor a, QColor b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
}  // namespace

void TestFrameWidgets::scrollBarHandleStandsOutFromItsTrack_data()
{
    QTest::addColumn<int>("orientation");
    QTest::newRow("vertical") << int(Qt::Vertical);
    QTest::newRow("horizontal") << int(Qt::Horizontal);
}

void TestFrameWidgets::scrollBarHandleStandsOutFromItsTrack()
{
    QFETCH(int, orientation);
    auto app = shownApp();  // the program's theme
    QScrollArea area(app.get());
    auto* content = new QWidget;
    // Far larger than the area of 300 by 300 in both directions, so that both scroll bars are
    // needed.
    content->setFixedSize(2000, 2000);
    area.setWidget(content);
    area.setGeometry(0, 0, 300, 300);
    area.show();
    QScrollBar* bar = orientation == Qt::Vertical ? area.verticalScrollBar() : area.horizontalScrollBar();
    QTRY_VERIFY(bar->isVisible());
    bar->setValue(0);  // the handle at the start, the bare track at the end
    const QImage shot = bar->grab().toImage();
    // 12 pixels from the start and halfway across the bar, which is on the handle while the value
    // is 0.
    const QPoint handle = orientation == Qt::Vertical ? QPoint(bar->width() / 2, 12) : QPoint(12, bar->height() / 2);
    // 24 pixels before the far end. The handle covers roughly 300 / 2000 of the bar, some 45
    // pixels, and does not reach this point.
    const QPoint track = orientation == Qt::Vertical ? QPoint(bar->width() / 2, bar->height() - 24)
                                                     : QPoint(bar->width() - 24, bar->height() / 2);
    const double ratio = contrast(QColor(shot.pixel(handle)), QColor(shot.pixel(track)));
    // The two colours must differ by a contrast of at least 3 to 1; a failure names both of them
    // and the ratio.
    QVERIFY2(ratio >= 3.0,
        qPrintable(QStringLiteral("handle %1 on track %2: %3:1")
                       .arg(QColor(shot.pixel(handle)).name(), QColor(shot.pixel(track)).name())
                       .arg(ratio, 0, 'f', 2)));
}

void TestFrameWidgets::styleSheetNamesOnlyKnownTokens()
{
    // A name the sheet's token table lacks would be left in the CSS and drop its rule.
    QVERIFY(!Theme::style::application().isEmpty());
    // An empty sheet has no marker in it either and would pass this check, which is why it is
    // ruled out first. On failure the whole sheet is printed, so the name left over can be looked
    // up.
    QVERIFY2(!Theme::style::application().contains(QLatin1Char('@')), qPrintable(Theme::style::application()));
}

void TestFrameWidgets::buttonRolesDrawTheirFill_data()
{
    // The role travels through the table as an int and is cast back in the test.
    QTest::addColumn<int>("role");
    QTest::addColumn<QRgb>("fill");
    using Theme::style::Role;
    QTest::newRow("primary") << int(Role::primary) << Theme::color::primary;
    // Shares the fill of the primary role.
    QTest::newRow("primary compact") << int(Role::primaryCompact) << Theme::color::primary;
    QTest::newRow("neutral") << int(Role::neutral) << Theme::adminShell::cancelButton;
    QTest::newRow("danger") << int(Role::danger) << Theme::color::buttonDelete;
    QTest::newRow("confirm") << int(Role::confirm) << Theme::color::buttonConfirm;
}

void TestFrameWidgets::buttonRolesDrawTheirFill()
{
    QFETCH(int, role);
    QFETCH(QRgb, fill);
    auto app = shownApp();  // the program's theme
    auto* button = new QPushButton(QStringLiteral("Save"), app.get());
    // Set before the button is shown and drawn, so the picture is taken with the role's rule in
    // force.
    Theme::style::setRole(*button, Theme::style::Role(role));
    button->setGeometry(20, 20, 160, 50);
    button->show();
    const QImage shot = button->grab().toImage();
    // Above the label, clear of the rounded corners.
    QCOMPARE(QColor(shot.pixel(button->width() / 2, 4)).name(), Theme::color::of(fill).name());
}

// Creates the QApplication that widgets need and then runs the slots. The class is declared in a
// source file and not in a header, so the code moc generates for it has to be included below.
QTEST_MAIN(TestFrameWidgets)
#include "tst_frame_widgets.moc"
