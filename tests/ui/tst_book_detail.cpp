// The book detail screen and borrowing in the real window against the fake service.
#include "app_under_test.h"
#include "catalogue_fixtures.h"
#include "core/form/custom_form_control.h"
#include "cubit/holder_scope.h"
#include "screen_test.h"
#include "ui/catalogue/book_grid_view.h"
#include "ui/pages/user/book/book_detail.h"
#include "ui/pages/user/book/hold_panel.h"
#include "ui/pages/user/home/home.h"
#include "ui/pictures/network_image.h"
#include "ui/theme/theme.h"
#include "ui/widgets/custom_field/custom_date_field.h"
#include "ui/widgets/dialog/question_dialog.h"
#include "ui/widgets/support/busy_overlay.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCharFormat>

using namespace catalogue;
using namespace uitest;

namespace {
using Facts = QList<QPair<QString, QString>>;

// The body the fake service gives for a lend that was made. Its dates stay 1 and 3 March 2030
// whatever the dialog sent, so the tests check the dates in the recorded request and take from
// this reply just that the lend succeeded.
const QByteArray lendCreated
    = R"({"data":{"id":7,"start_date":"2030-03-01T00:00:00.000000Z","finish_date":"2030-03-03T00:00:00.000000Z","returned":false}})";

// Wraps book 1 in the "data" envelope. `extra` is a run of bare JSON members without braces, such
// as "quantity":2, which ends up inside the book's own object. The second argument is where the
// cover tests pass their address; left empty here, the book has no cover to fetch.
QByteArray bookReply(const QByteArray& extra)
{
    return R"({"data":)" + bookJson(1, {}, extra) + "}";
}
}  // namespace

// Each test scripts the fake service's replies, opens the real window on them, and then checks
// both the screen and the requests the service recorded. Replies are queued in the order the
// requests will come; where that order is open, a default reply or a responder that looks at the
// path answers instead. The borrow form belongs to the page, not to the dialog, so a test can read
// it after the dialog has closed.
class BookDetailTest : public uitest::ScreenTest {
    Q_OBJECT

    BookDetail* detail() const { return current<BookDetail>(*app); }
    // Finds a control of the borrow form by its name, "start_date" or "finish_date". It goes
    // through the current screen, so a book page must be showing.
    FormControl* control(const char* name) const { return detail()->form().control(QString::fromLatin1(name)); }

    // Opens the window straight on the book and returns once the book is shown. The reply is
    // queued before the window exists, because the page asks for its book as it opens.
    void openBook(const QByteArray& reply = bookReply(R"("quantity":2)"), int delayMs = 0)
    {
        ScriptedReply book = ScriptedReply::json(200, reply);
        book.delayMs = delayMs;
        server->enqueue(book);
        app = openApp(*server, QStringLiteral("/book/book-1"));
        QVERIFY(app);
        QVERIFY(detail());
        QTRY_COMPARE(detail()->area(), BookDetail::Area::Book);
    }

    // The window at home with an empty first page, then every later request answered
    // with `reply`.
    bool openHomeThenAnswer(const ScriptedReply& reply)
    {
        // This page is queued for the home screen's own request. The default reply is changed only
        // after that request has been counted, so `reply` meets nothing but what the test asks for
        // later.
        server->enqueue(ScriptedReply::json(200, bookPage(1, 0)));
        app = openApp(*server);
        // Waits with qWaitFor and reports by its result, since the QVERIFY and QTRY macros leave
        // with a bare return, which a function returning bool cannot use. Callers wrap the call in
        // QVERIFY.
        if (!app || !QTest::qWaitFor([this] { return server->requestCount() == 1; }))
            return false;
        server->setDefaultReply(reply);
        return true;
    }

    // Writes the days straight into the form's controls, without going through the calendar. A
    // missing day leaves its control as it was, so a test can move one date and keep the other.
    // Days go in as local midnight, which is why a sent date ends in 00:00:00.000.
    void pickDates(std::optional<QDate> start, std::optional<QDate> finish)
    {
        if (start)
            control("start_date")->setValue(DateTime::localMidnight(*start));
        if (finish)
            control("finish_date")->setValue(DateTime::localMidnight(*finish));
    }

private Q_SLOTS:
    // Runs once before the tests. With German as the default, a date written in the default locale
    // would read "März" and miss expectations such as "01 March 2021", so the English wording is
    // put to the proof on an English system too.
    void initTestCase()
    {
        // Dates are written in English whatever the system's language.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    // The facts are compared as a whole list, so a missing row, an extra row or another order
    // fails. A field absent from the reply has no row, while an empty list keeps its row with
    // empty text. The rows also cover both forms of the published date: a full timestamp and a
    // plain day.
    void showsTheFactsThatTheBookHas_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<Facts>("facts");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("canBorrow");
        QTest::newRow("everything") << QByteArray(
            R"("description":"A long story.","published_at":"2021-03-01T00:00:00.000000Z","quantity":3,)"
            R"("categories":[{"name":"Novel","slug":"novel"},{"name":"Sea","slug":"sea"}],)"
            R"("authors":[{"name":"Ann Lee","slug":"ann"},{"name":"Bo Ek","slug":"bo"}],)"
            R"("publisher":{"name":"Harbour","slug":"harbour"})")
                                    << Facts{{"Authors ", "Ann Lee, Bo Ek"}, {"Categories ", "Novel, Sea"},
                                           {"Publisher ", "Harbour"}, {"Published Date ", "01 March 2021"},
                                           {"Available in library ", "3"}}
                                    << QStringLiteral("A long story.") << true;
        // A quantity of 0 is enough to disable borrowing, even when the reply has no
        // "availability". The missing description is replaced by "No description".
        QTest::newRow("nothing but none left") << QByteArray(R"("quantity":0)") << Facts{{"Available in library ", "0"}}
                                               << QStringLiteral("No description") << false;
        QTest::newRow("empty lists still show their rows")
            << QByteArray(R"("quantity":1,"authors":[],"categories":[],"published_at":"2021-12-25")")
            << Facts{{"Authors ", ""}, {"Categories ", ""}, {"Published Date ", "25 December 2021"},
                   {"Available in library ", "1"}}
            << QStringLiteral("No description") << true;
    }
    void showsTheFactsThatTheBookHas()
    {
        QFETCH(QByteArray, extra);
        // The alias Facts is needed here: the comma in QPair<QString, QString> would otherwise
        // split the macro's arguments.
        QFETCH(Facts, facts);
        QFETCH(QString, description);
        QFETCH(bool, canBorrow);
        openBook(bookReply(extra));
        QCOMPARE(detail()->titleLabel()->text(), QStringLiteral("Book 1"));
        QCOMPARE(detail()->facts(), facts);
        QCOMPARE(detail()->descriptionLabel()->text(), description);
        QCOMPARE(detail()->borrowButton()->isEnabled(), canBorrow);
        QCOMPARE(server->lastRequest().path, QByteArray("/api/books/book-1"));
    }

    // The rows walk through the choices behind the line. Without "availability" the plain quantity
    // is shown; with 0 copies it is "0"; with copies but none on the shelf it is "All copies are
    // out", plus the due day if there is one; otherwise it is "2 of 3 copies on the shelf".
    void saysHowManyCopiesAreOnTheShelf_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QString>("line");  // what "Available in library " says
        // A due day is given here as well, but with 2 copies still in it does not appear in the
        // line.
        QTest::newRow("some on the shelf")
            << QByteArray(R"("quantity":3,"availability":{"copies":3,"on_shelf":2,"next_due":"2027-03-12"})")
            << QStringLiteral("2 of 3 copies on the shelf");
        // With a single copy the noun is singular: "1 of 1 copy", not "copies".
        QTest::newRow("the one copy in") << QByteArray(
            R"("quantity":1,"availability":{"copies":1,"on_shelf":1,"next_due":null})")
                                         << QStringLiteral("1 of 1 copy on the shelf");
        QTest::newRow("all out") << QByteArray(
            R"("quantity":3,"availability":{"copies":3,"on_shelf":0,"next_due":"2027-03-12"})")
                                 << QStringLiteral("All copies are out; the next is due 12 March 2027");
        QTest::newRow("all out, none lent (in repair)")
            << QByteArray(R"("quantity":2,"availability":{"copies":2,"on_shelf":0,"next_due":null})")
            << QStringLiteral("All copies are out");
        // Here on_shelf is 0 as well, yet the line is "0" and not "All copies are out": the count
        // of copies decides before the count on the shelf.
        QTest::newRow("no copies") << QByteArray(
            R"("quantity":0,"availability":{"copies":0,"on_shelf":0,"next_due":null})")
                                   << QStringLiteral("0");
        QTest::newRow("a library without copies") << QByteArray(R"("quantity":2)") << QStringLiteral("2");
    }
    void saysHowManyCopiesAreOnTheShelf()
    {
        QFETCH(QByteArray, extra);
        QFETCH(QString, line);
        openBook(bookReply(extra));
        QCOMPARE(detail()->facts(), (Facts{{"Available in library ", line}}));
    }
    void loadsWithAProgressIndicator()
    {
        openBook(bookReply(R"("quantity":2)"), 0);
        // A second visit shows the progress indicator while the book loads.
        ScriptedReply slow = ScriptedReply::json(200, bookReply(R"("quantity":2)"));
        // The 400 ms hold the reply back long enough for the progress area to be seen before the
        // book replaces it.
        slow.delayMs = 400;
        server->enqueue(slow);
        app->router().replaceWith(QStringLiteral("/book/book-1x"));
        // Waits for the new slug before looking at the area. Until the screen has changed, the
        // page could still be the first book's, whose area is already Book. The slug is the one
        // from the path, since the reply describes the same book 1.
        QTRY_VERIFY(detail() && detail()->slug() == QStringLiteral("book-1x"));
        QCOMPARE(detail()->area(), BookDetail::Area::Progress);
        QTRY_COMPARE(detail()->area(), BookDetail::Area::Book);
    }

    // A book that cannot be loaded shows the placeholder with the failure's own
    // message under it: an unreachable library is not taken for a missing book.
    void aFailedLoadSaysWhyUnderThePlaceholder_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("reason");  // empty: any message the client gives
        QTest::newRow("unknown book") << ScriptedReply::json(404, R"({"meta":{"message":"Not found"}})")
                                      << QStringLiteral("Not found");
        QTest::newRow("service failing") << ScriptedReply::json(500, R"({"meta":{"message":"Service down"}})")
                                         << QStringLiteral("Service down");
        // No reply arrives, so there is no text from the service to compare with. The empty reason
        // makes the test ask for just some words that are not blank.
        QTest::newRow("connection dropped") << ScriptedReply::dropped() << QString();
    }
    void aFailedLoadSaysWhyUnderThePlaceholder()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, reason);
        // The failure is set as the default reply, so it stands for however many requests the page
        // sends, until the test replaces it with a working one below.
        QVERIFY(openHomeThenAnswer(reply));
        app->router().replaceWith(QStringLiteral("/book/book-1"));
        QTRY_COMPARE(detail()->area(), BookDetail::Area::NotFound);
        auto* line = detail()->findChild<QLabel*>(QStringLiteral("reason"));
        QVERIFY(line);
        QVERIFY(line->isVisible());
        if (reason.isEmpty())
            QVERIFY(!line->text().trimmed().isEmpty());
        else
            QCOMPARE(line->text(), reason);

        // Loaded again with the library answering, the book shows and no reason is left behind.
        server->setDefaultReply(ScriptedReply::json(200, bookReply(R"("quantity":2)")));
        QVERIFY(detail()->reload());
        QTRY_COMPARE(detail()->area(), BookDetail::Area::Book);
        // The same label is looked at before and after the reload. isVisibleTo() asks whether it
        // would show within the page, so a label that merely lies in a hidden window would not
        // pass as hidden.
        QVERIFY(!line->isVisibleTo(detail()));
    }

    // A book opened from the home screen and left before it arrives: the home screen
    // shows its own page, not the late book as a one-book catalogue.
    void aBookLeftBeforeItArrivesStaysOffTheHomeScreen()
    {
        // Replies are chosen by path because the book and the home page are asked for at nearly
        // the same time. The book takes 300 ms and the home page answers at once, so the book
        // arrives when the home screen is already back.
        server->setResponder([](const RecordedRequest& request) {
            if (request.path == "/api/books/book-1") {
                ScriptedReply slow = ScriptedReply::json(200, bookReply(R"("quantity":2)"));
                slow.delayMs = 300;
                return slow;
            }
            return ScriptedReply::json(200, bookPage(1, 40));
        });
        app = openApp(*server);
        // Gives 0 while another screen is showing, so the polling checks below can run across a
        // change of screen without reaching into a missing Home. The 20 they wait for is one page
        // of the 40 books in the reply.
        const auto homeBooks = [this] {
            Home* home = current<Home>(*app);
            return home ? home->grid()->books().size() : size_t(0);
        };
        QTRY_COMPARE(homeBooks(), size_t(20));
        // As a card and the title bar's "Home" do it: each replaces the screen.
        app->router().replaceWith(QStringLiteral("/book/book-1"));
        QVERIFY(detail());
        app->router().replaceWith(QStringLiteral("/"));
        QTRY_COMPARE(homeBooks(), size_t(20));
        // The three requests are the home page, the book and the home page again. This shows that
        // the book really was asked for and that the home screen loaded afresh.
        QTRY_COMPARE(server->requestCount(), 3);
        QTest::qWait(500);  // the book's reply has come and gone
        // Had the late book been taken for a catalogue, the grid would now hold 1 book instead of
        // 20.
        QCOMPARE(homeBooks(), size_t(20));
        QCOMPARE(current<Home>(*app)->grid()->books().front().id, std::optional<int>(1));
    }

    // Where the button leads depends on how the book was opened: with a screen beneath it, back to
    // that screen; with nothing beneath it, to the home screen.
    void anUnknownBookShowsThePlaceholderWhoseButtonLeaves_data()
    {
        QTest::addColumn<bool>("openedOnTop");
        QTest::addColumn<QString>("landing");
        QTest::newRow("alone in the history: home") << false << QStringLiteral("/");
        QTest::newRow("over another screen: back to it") << true << QStringLiteral("/category");
    }
    void anUnknownBookShowsThePlaceholderWhoseButtonLeaves()
    {
        QFETCH(bool, openedOnTop);
        QFETCH(QString, landing);
        QVERIFY(openHomeThenAnswer(ScriptedReply::json(404, R"({"meta":{"message":"Not found"}})")));
        if (openedOnTop) {
            // replaceWith() swaps the current screen, so "/category" takes the place of home, and
            // open() then puts the book on top of it. In the other branch the book itself replaces
            // home and nothing is left to go back to.
            app->router().replaceWith(QStringLiteral("/category"));
            app->router().open(QStringLiteral("/book/nope"));
        } else {
            app->router().replaceWith(QStringLiteral("/book/nope"));
        }
        QTRY_COMPARE(detail()->area(), BookDetail::Area::NotFound);
        // The visible texts are gathered first, so that a failing check prints what the page did
        // say, joined with "|".
        QStringList said;
        for (auto* label : detail()->findChildren<QLabel*>())
            if (label->isVisible())
                said.append(label->text());
        QVERIFY2(said.contains(QStringLiteral("No data found")), qPrintable(said.join(QLatin1Char('|'))));
        // The screen the button leads to loads its own data. The default reply is changed before
        // the press, or that screen would be given the 404 as well.
        server->setDefaultReply(ScriptedReply::json(200, bookPage(1, 0)));
        QPushButton* refresh = nullptr;
        // The button is found by its text and must be visible, so a hidden button of the same name
        // is not pressed by mistake. It reads "Refresh", although here its press leaves the page.
        for (auto* b : detail()->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Refresh") && b->isVisible())
                refresh = b;
        QVERIFY(refresh);
        QTest::mouseClick(refresh, Qt::LeftButton);
        QTRY_COMPARE(app->router().currentPath(), landing);
    }

    // "Available in library " says what is on the shelf when the service tells, and
    // "Borrow Book" is disabled, with its reason beside it, when no copy is there.
    void showsWhatIsOnTheShelf_data()
    {
        // The reason also decides whether borrowing is possible: the test expects the button
        // enabled exactly when the reason is empty, and expects the same text in the label beside
        // it and in its tooltip.
        QTest::addColumn<QByteArray>("counts");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("reason");  // empty: "Borrow Book" is enabled
        QTest::newRow("some lent") << QByteArray(R"("quantity":4,"availability":{"copies":4,"on_shelf":3})")
                                   << QStringLiteral("3 of 4 copies on the shelf") << QString();
        QTest::newRow("all lent") << QByteArray(R"("quantity":2,"availability":{"copies":2,"on_shelf":0})")
                                  << QStringLiteral("All copies are out")
                                  << QStringLiteral("Every copy is lent out: none is on the shelf now.");
        // Both this row and the one before have nothing on the shelf. The number of copies picks
        // the reason: 2 copies mean they are lent out, 0 copies mean that the library holds none.
        QTest::newRow("none held") << QByteArray(R"("quantity":0,"availability":{"copies":0,"on_shelf":0})")
                                   << QStringLiteral("0") << QStringLiteral("The library holds no copy of this book.");
        QTest::newRow("a service that does not say")
            << QByteArray(R"("quantity":4)") << QStringLiteral("4") << QString();
    }
    void showsWhatIsOnTheShelf()
    {
        QFETCH(QByteArray, counts);
        QFETCH(QString, shown);
        QFETCH(QString, reason);
        openBook(bookReply(counts));
        QCOMPARE(detail()->facts(), (Facts{{"Available in library ", shown}}));
        QPushButton* borrow = detail()->borrowButton();
        QCOMPARE(borrow->isEnabled(), reason.isEmpty());
        QCOMPARE(detail()->borrowReasonLabel()->isVisible(), !reason.isEmpty());
        QCOMPARE(detail()->borrowReasonLabel()->text(), reason);
        QCOMPARE(borrow->toolTip(), reason);
        if (!reason.isEmpty()) {
            // Drawn readable while disabled: its text stands out from its fill.
            QImage drawn(borrow->size(), QImage::Format_ARGB32);
            borrow->render(&drawn);
            // The fill is sampled 3 pixels in from the left edge at half height, ahead of the
            // text.
            const QColor fill = drawn.pixelColor(3, drawn.height() / 2);
            int brightest = 0;
            for (int x = 0; x < drawn.width(); ++x)
                for (int y = 0; y < drawn.height(); ++y)
                    brightest = std::max(brightest, drawn.pixelColor(x, y).lightness());
            // Lightness runs from 0 to 255 and the text is taken to be the lightest thing drawn.
            // With a fill of 100, some pixel must reach at least 191 for the check to pass.
            QVERIFY2(brightest - fill.lightness() > 90,
                qPrintable(QStringLiteral("fill %1, text %2").arg(fill.lightness()).arg(brightest)));
        }
    }

    // "Place hold" is offered only by a library that says it keeps holds, and only
    // while no copy is on the shelf; a library of the catalogue alone shows nothing new.
    void placeHoldShowsOnlyWhereTheLibraryKeepsHolds_data()
    {
        QTest::addColumn<QByteArray>("offered");
        QTest::addColumn<QByteArray>("counts");
        QTest::addColumn<bool>("shown");
        // Shared by the first three rows, so that they differ only in what the library says it can
        // do. "circulation" alone is not enough: "holds" must be there too.
        const QByteArray allOut = R"("quantity":2,"availability":{"copies":2,"on_shelf":0})";
        QTest::newRow("no capabilities") << QByteArray() << allOut << false;
        QTest::newRow("circulation, no holds") << QByteArray(R"({"data":{"circulation":1}})") << allOut << false;
        QTest::newRow("holds, all out") << QByteArray(R"({"data":{"circulation":1,"holds":1}})") << allOut << true;
        QTest::newRow("holds, one on the shelf")
            << QByteArray(R"({"data":{"circulation":1,"holds":1}})")
            << QByteArray(R"("quantity":2,"availability":{"copies":2,"on_shelf":1})") << false;
        // Nothing is on the shelf here either, but with 0 copies there is none to wait for, so no
        // hold is offered.
        QTest::newRow("holds, none held")
            << QByteArray(R"({"data":{"circulation":1,"holds":1}})")
            << QByteArray(R"("quantity":0,"availability":{"copies":0,"on_shelf":0})") << false;
    }
    void placeHoldShowsOnlyWhereTheLibraryKeepsHolds()
    {
        QFETCH(QByteArray, offered);
        QFETCH(QByteArray, counts);
        QFETCH(bool, shown);
        // Set before the window opens, because the question is asked once while it starts. An
        // empty `offered` leaves the fake service with its own standing answer.
        if (!offered.isEmpty())
            server->setCapabilities(ScriptedReply::json(200, offered));
        openBook(bookReply(counts));
        QTRY_VERIFY(server->capabilityQuestions() == 1);
        HoldPanel* panel = detail()->holdPanel();
        QVERIFY(panel);
        // A button that should appear can be waited for. One that should stay hidden gives nothing
        // to wait for, so those rows rely on the fixed pause below before the check.
        if (shown)
            QTRY_VERIFY(panel->placeButton()->isVisible());
        QTest::qWait(50);  // whatever the answer starts has had its turn
        QCOMPARE(panel->placeButton()->isVisible(), shown);
        QVERIFY(!panel->cancelButton()->isVisible());
        QVERIFY(!panel->stateLabel()->isVisible());
    }

    // A lend back on the day it starts is refused in the dialog, which says why and
    // sends nothing; another return day clears the message.
    void aLendBackTheDayItStartsIsRefused()
    {
        useSignedInReader();
        openBook();
        // The count so far is also the index of the next request, as requests() counts from 0:
        // with 1 request sent, the next one is at(1).
        const int sent = server->requestCount();
        detail()->openBorrowDialog();
        QuestionDialog* dialog = detail()->borrowDialog();
        // Lets the dialog finish sliding in, with 50 ms to spare, so that the press meets it at
        // rest.
        QTest::qWait(QuestionDialog::slideMs + 50);
        pickDates(QDate(2030, 3, 1), QDate(2030, 3, 1));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QTest::qWait(100);
        // borrowDialog() is null once the dialog has closed. Asking it first keeps the old pointer
        // from being used after that.
        QVERIFY(detail()->borrowDialog() && dialog->isVisible());
        // The fields come in the order start, return: fields[0] is the first day and fields[1] the
        // day the book comes back.
        const QList<CustomDateField*> fields = dialog->findChildren<CustomDateField*>();
        QCOMPARE(fields[1]->message(), QStringLiteral("Return at must be a day after the start date"));
        QCOMPARE(server->requestCount(), sent);
        // The start stays on 1 March, and 2 March is the earliest return day that passes. The
        // message must go as the value changes, without another press on OK.
        pickDates(std::nullopt, QDate(2030, 3, 2));
        QCOMPARE(fields[1]->message(), QString());
        server->enqueue(ScriptedReply::json(201, lendCreated));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QTRY_VERIFY(!detail()->borrowDialog());
        // The dialog closes before the service has necessarily recorded the request, so the count
        // is waited for before the request is read.
        QTRY_VERIFY(server->requestCount() > sent);
        QCOMPARE(server->requests().at(sent).method, QByteArray("POST"));
    }

    // The dialog's date fields show their outline: a reader sees where to pick the days.
    void theDialogsDateFieldsShowTheirOutline()
    {
        useSignedInReader();
        openBook();
        detail()->openBorrowDialog();
        QuestionDialog* dialog = detail()->borrowDialog();
        QTest::qWait(QuestionDialog::slideMs + 50);
        const QImage panel = dialog->panel()->grab().toImage();
        // The grabbed image is in device pixels and the widget positions are in logical ones. Each
        // coordinate is multiplied by this ratio: at a ratio of 2, x = 10 is read at pixel 20.
        const qreal ratio = panel.devicePixelRatio();
        for (CustomDateField* field : dialog->findChildren<CustomDateField*>()) {
            const QRect frame(field->frame()->mapTo(dialog->panel(), QPoint(0, 0)), field->frame()->size());
            // Half the field's height, where the left edge is straight and any rounding of the
            // corners does not matter.
            const int y = int(frame.center().y() * ratio);
            // The panel's own colour, taken 4 logical pixels to the left of the frame.
            const QColor outside = panel.pixelColor(int((frame.left() - 4) * ratio), y);
            int contrast = 0;  // the outline's strongest step from the panel around it
            // The outline may fall on either of the first two columns, so the stronger one counts.
            // The contrast is the sum of the red, green and blue differences: a step of 5 in each
            // gives 15, which just passes.
            for (int x = frame.left(); x <= frame.left() + 1; ++x) {
                const QColor edge = panel.pixelColor(int(x * ratio), y);
                contrast = std::max(contrast,
                    std::abs(edge.red() - outside.red()) + std::abs(edge.green() - outside.green())
                        + std::abs(edge.blue() - outside.blue()));
            }
            QVERIFY2(contrast >= 15, qPrintable(QStringLiteral("outline %1 away from the panel").arg(contrast)));
        }
    }

    // The picker draws the days before today as disabled, and they cannot be picked.
    void thePickerShowsPastDaysDisabled()
    {
        openBook();
        detail()->openBorrowDialog();
        auto* start = detail()->borrowDialog()->findChildren<CustomDateField*>().front();
        // The picker is opened before picker() is asked for its calendar; the other picker test
        // keeps the same order.
        start->openPicker();
        QCalendarWidget* calendar = start->picker()->calendar();
        const QDate today = QDate::currentDate();
        const QColor disabled = calendar->palette().color(QPalette::Disabled, QPalette::Text);
        QCOMPARE(calendar->dateTextFormat(today.addDays(-1)).foreground().color(), disabled);
        // Goes back past the start of this month: on the 15th it is 16 days back, the last day but
        // one of the month before. So the marking is checked beyond the current month as well.
        QCOMPARE(calendar->dateTextFormat(today.addDays(-1 - today.day())).foreground().color(), disabled);
        QVERIFY(calendar->dateTextFormat(today).foreground().color() != disabled);
        // A day before the calendar's minimum is moved up to the minimum, so asking for yesterday
        // ends on today.
        calendar->setSelectedDate(today.addDays(-1));
        QCOMPARE(calendar->selectedDate(), today);
    }

    void borrowingSendsTheDatesAndSaysSuccess()
    {
        useSignedInReader();
        openBook();
        QTest::mouseClick(detail()->borrowButton(), Qt::LeftButton);
        QuestionDialog* dialog = detail()->borrowDialog();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->findChildren<CustomDateField*>().size(), 2);
        pickDates(QDate(2030, 3, 1), QDate(2030, 3, 3));
        // The lend's answer is held for 300 ms so that the busy overlay can be seen between the
        // dialog closing and the success card. This reply is queued first and meets the POST; the
        // book queued after it meets the reload.
        ScriptedReply created = ScriptedReply::json(201, lendCreated);
        created.delayMs = 300;
        server->enqueue(created);
        // The book again, with one copy fewer on the shelf.
        server->enqueue(
            ScriptedReply::json(200, bookReply(R"("quantity":2,"availability":{"copies":2,"on_shelf":1})")));
        const int asked = server->requestCount();
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QTRY_VERIFY(!detail()->borrowDialog());
        QVERIFY(app->busyOverlay().isVisible());
        QTRY_VERIFY(cardTexts(app.get()).contains(QStringLiteral("Success! | Book successfully borrowed")));
        QVERIFY(!app->busyOverlay().isVisible());
        // The page said "2" before the lend, as its first reply had no "availability". This
        // wording can come only from the second book reply, so the page did load again.
        QTRY_COMPARE(detail()->facts(), (Facts{{"Available in library ", "1 of 2 copies on the shelf"}}));
        // Exactly two requests follow the press: the lend at index `asked` and the reload after
        // it.
        QCOMPARE(server->requestCount(), asked + 2);
        QCOMPARE(server->requests().at(asked + 1).path, QByteArray("/api/books/book-1"));
        const RecordedRequest sent = server->requests().at(asked);
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, QByteArray("/api/lends/book-1"));
        // The dates go out as local midnight with milliseconds, a space in place of the "T" and no
        // time zone.
        QVERIFY2(
            sent.body.contains(R"("start_date":"2030-03-01 00:00:00.000","finish_date":"2030-03-03 00:00:00.000")"),
            sent.body.constData());
        // The next dialog starts empty.
        QVERIFY(isAbsent(control("start_date")->value()));
        // The controls are still there to be read because the page owns the form. A success
        // empties them, so old dates do not turn up in the next dialog.
        QVERIFY(isAbsent(control("finish_date")->value()));
    }

    // `kept` tells whether the start date is still in the form afterwards. The start is the date
    // to look at, because the "ok" row gives no return day: with both dates, OK would send the
    // lend.
    void theDialogEmptiesItsFormOrKeepsIt_data()
    {
        QTest::addColumn<QString>("closeBy");
        QTest::addColumn<bool>("withFinish");
        QTest::addColumn<bool>("kept");
        QTest::newRow("cancel empties") << QStringLiteral("cancel") << true << false;
        QTest::newRow("ok with a date missing sends nothing, keeps and stays open")
            << QStringLiteral("ok") << false << true;
        QTest::newRow("a press outside keeps") << QStringLiteral("outside") << true << true;
    }
    void theDialogEmptiesItsFormOrKeepsIt()
    {
        QFETCH(QString, closeBy);
        QFETCH(bool, withFinish);
        QFETCH(bool, kept);
        openBook();
        const int sent = server->requestCount();
        detail()->openBorrowDialog();
        QuestionDialog* dialog = detail()->borrowDialog();
        pickDates(QDate(2030, 3, 1), withFinish ? std::optional(QDate(2030, 3, 5)) : std::nullopt);
        // The press outside goes to the dialog widget itself, 5 pixels from its corner. The dialog
        // reaches beyond the panel that holds the fields, so this point lies beside the panel.
        if (closeBy == QLatin1String("cancel"))
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        else if (closeBy == QLatin1String("ok"))
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        else
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        if (closeBy == QLatin1String("ok")) {
            QTest::qWait(100);
            QVERIFY(detail()->borrowDialog() && dialog->isVisible());
        } else {
            QTRY_VERIFY(!detail()->borrowDialog());
            // Leaves time for a request wrongly sent on closing to arrive, so that the count below
            // would show it.
            QTest::qWait(100);
        }
        QCOMPARE(server->requestCount(), sent);
        QCOMPARE(!isAbsent(control("start_date")->value()), kept);
        QVERIFY(!app->busyOverlay().isVisible());
    }

    void okWithoutDatesStaysOpenAndSaysWhatIsMissing()
    {
        useSignedInReader();
        openBook();
        const int sent = server->requestCount();
        QTest::mouseClick(detail()->borrowButton(), Qt::LeftButton);
        QuestionDialog* dialog = detail()->borrowDialog();
        QVERIFY(dialog);
        const QList<CustomDateField*> fields = dialog->findChildren<CustomDateField*>();
        QCOMPARE(fields.size(), 2);
        QTest::qWait(QuestionDialog::slideMs + 50);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QTest::qWait(100);
        QVERIFY(detail()->borrowDialog() && dialog->isVisible());
        QCOMPARE(fields[0]->message(), QStringLiteral("Start from cannot be empty"));
        QCOMPARE(fields[1]->message(), QStringLiteral("Return at cannot be empty"));
        QCOMPARE(server->requestCount(), sent);
        QVERIFY(!app->busyOverlay().isVisible());

        // The panel grows with the messages: each is drawn whole, clear of its own box and
        // of the field below, and the buttons stay below everything.
        const auto inPanel
            = [dialog](QWidget* widget) { return QRect(widget->mapTo(dialog->panel(), QPoint(0, 0)), widget->size()); };
        // A field's message label is told by its name and by being visible. The cast gives both
        // returns the type QLabel*, without which the lambda's return type could not be deduced.
        const auto shownMessage = [](CustomDateField* field) {
            for (auto* label : field->findChildren<QLabel*>(QStringLiteral("fieldMessage")))
                if (label->isVisible())
                    return label;
            return static_cast<QLabel*>(nullptr);
        };
        // Both messages must be there before anything is measured, because laidOutClear() uses the
        // labels without asking whether they exist.
        QTRY_VERIFY(shownMessage(fields[0]) && shownMessage(fields[1]));
        // Measured in the panel's coordinates and polled, since the layout settles a little after
        // the messages appear. The first message must clear both boxes, the second its own box and
        // the OK button, and that button must still lie within the panel.
        const auto laidOutClear = [&] {
            const QRect first = inPanel(shownMessage(fields[0]));
            const QRect second = inPanel(shownMessage(fields[1]));
            return !first.intersects(inPanel(fields[0]->frame())) && !first.intersects(inPanel(fields[1]->frame()))
                && !second.intersects(inPanel(fields[1]->frame()))
                && second.bottom() < inPanel(dialog->okButton()).top()
                && dialog->panel()->rect().contains(inPanel(dialog->okButton()));
        };
        QTRY_VERIFY(laidOutClear());
        for (CustomDateField* field : fields) {
            QLabel* message = shownMessage(field);
            // A message that wraps needs more height the narrower it is. heightForWidth() gives
            // the height its text takes at the present width; anything less would cut off a line.
            QVERIFY(message->height() >= message->heightForWidth(message->width()));
        }

        // With the dates given, the same dialog sends the lend.
        pickDates(QDate(2030, 3, 1), QDate(2030, 3, 3));
        server->enqueue(ScriptedReply::json(201, lendCreated));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QTRY_VERIFY(!detail()->borrowDialog());
        QTRY_VERIFY(cardTexts(app.get()).contains(QStringLiteral("Success! | Book successfully borrowed")));
        // The request at index `sent` is the lend itself, which also shows that the earlier press
        // without dates sent nothing.
        QCOMPARE(server->requests().at(sent).method, QByteArray("POST"));
    }

    // The card gives the text found under "error", not the general "Invalid" under "meta". The
    // whole list of cards is compared, so a second card would fail the test.
    void aRefusedBorrowingSaysWhy()
    {
        openBook();
        detail()->openBorrowDialog();
        pickDates(QDate(2030, 3, 1), QDate(2030, 3, 5));
        server->enqueue(ScriptedReply::json(
            422, R"({"meta":{"message":"Invalid"},"error":{"book":["This book has no copy left to lend."]}})"));
        QTest::mouseClick(detail()->borrowDialog()->okButton(), Qt::LeftButton);
        QTRY_COMPARE(cardTexts(app.get()), QStringList{QStringLiteral("Oh No! | This book has no copy left to lend.")});
        QVERIFY(!app->busyOverlay().isVisible());
    }

    // A borrowing that ends without the library's yes may still have been made (a stop
    // or a time-out after the request went) or says nothing of the shelf (a refusal):
    // the page asks for the book again, so its count is the library's.
    void aBorrowingThatEndsWithoutSuccessReloadsTheShelf_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("refused") << QStringLiteral("refused");
        QTest::newRow("stopped with Cancel") << QStringLiteral("cancel");
        QTest::newRow("timed out") << QStringLiteral("timeout");
    }
    void aBorrowingThatEndsWithoutSuccessReloadsTheShelf()
    {
        QFETCH(QString, ending);
        useSignedInReader();
        // A copy of the service's settings, so that the short time-out applies to this window
        // alone. The other rows keep the usual limit, and a refusal or a press on Cancel ends them
        // first.
        ServiceSettings settings = server->settings();
        if (ending == QLatin1String("timeout"))
            settings.receiveTimeout = std::chrono::milliseconds(1500);
        server->enqueue(
            ScriptedReply::json(200, bookReply(R"("quantity":3,"availability":{"copies":3,"on_shelf":3})")));
        // The window is made by hand here because the changed settings must go in with it, whereas
        // openApp() is given just the server.
        app = std::make_unique<MyApp>(settings, nullptr, QStringLiteral("/book/book-1"));
        app->resize(1280, 800);
        app->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.get()));
        QTRY_COMPARE(detail()->area(), BookDetail::Area::Book);
        QCOMPARE(detail()->facts(), (Facts{{"Available in library ", "3 of 3 copies on the shelf"}}));

        detail()->openBorrowDialog();
        pickDates(QDate(2030, 3, 1), QDate(2030, 3, 5));
        // A silent reply takes the request and answers nothing, so the lend stays open until
        // Cancel is pressed or the 1500 ms run out.
        server->enqueue(ending == QLatin1String("refused")
                ? ScriptedReply::json(422, R"({"meta":{"message":"Invalid"},"error":{"book":["Not now."]}})")
                : ScriptedReply::silent());
        // What the library holds by then: the lend was made after all.
        server->enqueue(
            ScriptedReply::json(200, bookReply(R"("quantity":3,"availability":{"copies":3,"on_shelf":2})")));
        QTest::mouseClick(detail()->borrowDialog()->okButton(), Qt::LeftButton);
        if (ending == QLatin1String("cancel")) {
            BusyOverlay& busy = app->busyOverlay();
            // Cancel is not offered at once: the overlay shows it after cancelOffer. The test
            // waits up to twice that time for it.
            QTRY_VERIFY_WITH_TIMEOUT(busy.cancelButton()->isVisible(), 2 * int(BusyOverlay::cancelOffer.count()));
            QTest::mouseClick(busy.cancelButton(), Qt::LeftButton);
        }
        // All three endings come out as the same failure state, which is what makes the page ask
        // for the book again.
        QTRY_VERIFY(std::holds_alternative<LendError>(app->holders().get<LendCubit>().state()));
        QVERIFY(!app->busyOverlay().isVisible());
        // The count moves from 3 to 2 although the lend was reported as failed, so the figure
        // comes from the second book reply and is not worked out on the page.
        QTRY_COMPARE(detail()->facts(), (Facts{{"Available in library ", "2 of 3 copies on the shelf"}}));
        QCOMPARE(server->lastRequest().path, QByteArray("/api/books/book-1"));
        // One failure card and no more: the reload does not add a message of its own.
        QVERIFY(cardTexts(app.get()).filter(QStringLiteral("Oh No!")).size() == 1);
    }

    void aVisitorWhoBorrowsIsSentToSignIn()
    {
        openBook();
        // The tests that press "Borrow Book" sign a reader in first. With nobody signed in, the
        // dialog is opened by a direct call, and the lend is sent and answered with 401.
        detail()->openBorrowDialog();
        pickDates(QDate(2030, 3, 1), QDate(2030, 3, 2));
        server->enqueue(ScriptedReply::json(401, R"({"meta":{"message":"Unauthenticated."}})"));
        QTest::mouseClick(detail()->borrowDialog()->okButton(), Qt::LeftButton);
        QTRY_COMPARE(app->router().currentPath(), QStringLiteral("/auth/login"));
        // An ended session brings the holder back to rest without a failure to show.
        QTRY_VERIFY(std::holds_alternative<LendInitial>(app->holders().get<LendCubit>().state()));
        QTest::qWait(100);
        QVERIFY(!app->busyOverlay().isVisible());
        QVERIFY(app->findChildren<QuestionDialog*>().isEmpty());
        // Only why the sign-in screen came: no failure of the borrowing.
        QCOMPARE(cardTexts(app.get()),
            QStringList{QStringLiteral("Signed out | Your session ended; sign in again to go on")});
    }

    void onlyALendThatSucceedsWhileTheScreenIsOpenIsAnnounced()
    {
        openBook();
        const int asked = server->requestCount();
        server->enqueue(ScriptedReply::json(200, bookPage(1, 0)));
        app->router().replaceWith(QStringLiteral("/"));
        QTRY_VERIFY(current<Home>(*app));
        // The home screen's request must have taken its page before the lend's reply is queued.
        // Otherwise the two queued replies could go to the wrong requests.
        QTRY_COMPARE(server->requestCount(), asked + 1);
        server->enqueue(ScriptedReply::json(201, lendCreated));
        Lend lend;
        lend.startDate = QStringLiteral("2030-03-01 00:00:00.000");
        lend.finishDate = QStringLiteral("2030-03-02 00:00:00.000");
        // The lend is started on the holder itself, with no book page open to announce it. The
        // holder belongs to the window and outlives the screens, so its success is still there
        // when a book is opened later and must not be announced then.
        app->holders().get<LendCubit>().store(lend, QStringLiteral("book-1"));
        QTRY_VERIFY(std::holds_alternative<LendSuccess>(app->holders().get<LendCubit>().state()));
        QTest::qWait(100);
        QVERIFY(cardTexts(app.get()).isEmpty());
        // Opening a book afterwards shows no snackbar either.
        server->enqueue(ScriptedReply::json(200, bookReply(R"("quantity":2)")));
        app->router().replaceWith(QStringLiteral("/book/book-1"));
        QTRY_COMPARE(detail()->area(), BookDetail::Area::Book);
        QVERIFY(cardTexts(app.get()).isEmpty());
    }

    // The same book opened again finds its cover already decoded: its box takes the
    // picture's proportions at once, instead of keeping the loading height and
    // squeezing the picture into it.
    void aBookOpenedAgainShowsItsCoverInProportion()
    {
        // A server of its own for the pictures, so that its count holds just the cover requests
        // and not those for books.
        FakeServer covers;
        covers.setDefaultReply(ScriptedReply{.contentType = "image/png", .body = png(400, 600)});
        const QUrl coverUrl = freshCoverUrl(covers.apiRoot(), QStringLiteral("book"));
        // Put together by hand because bookReply() leaves the cover's address empty.
        const QByteArray book = R"({"data":)" + bookJson(1, coverUrl, R"("quantity":2)") + "}";
        // The home screen between the two visits asks for its own lists meanwhile.
        server->setResponder([book](const RecordedRequest& request) {
            return request.path == "/api/books/book-1" ? ScriptedReply::json(200, book)
                                                       : ScriptedReply::json(200, bookPage(1, 0));
        });
        app = openApp(*server, QStringLiteral("/book/book-1"), QSize(1280, 800));
        QVERIFY(app);
        QTRY_COMPARE(detail()->area(), BookDetail::Area::Book);
        QTRY_COMPARE(detail()->cover()->entry().phase, ImageStore::Phase::Ready);
        // Taken once the picture is ready. The same count at the end shows that the second visit
        // fetched nothing.
        const int coversAsked = covers.requestCount();

        app->router().replaceWith(QStringLiteral("/"));
        QTRY_VERIFY(current<Home>(*app));
        app->router().replaceWith(QStringLiteral("/book/book-1"));
        QTRY_VERIFY(detail());
        QTRY_COMPARE(detail()->area(), BookDetail::Area::Book);
        NetworkImage* cover = detail()->cover();
        // Checked at once, without waiting: a cover that had to be loaded again would still be in
        // an earlier phase here. The proportion below is 400 / 600, about 0.67; a picture squeezed
        // to 200 x 260 would give 0.77 and fail.
        QCOMPARE(cover->entry().phase, ImageStore::Phase::Ready);
        // The box grows to the picture's height a layout pass or two after it is ready.
        QTRY_VERIFY2(qAbs(double(cover->pictureRect().width()) / cover->pictureRect().height() - 400.0 / 600.0) < 0.02,
            qPrintable(QStringLiteral("cover drawn %1 x %2")
                           .arg(cover->pictureRect().width())
                           .arg(cover->pictureRect().height())));
        QCOMPARE(covers.requestCount(), coversAsked);  // it was held, not fetched again
        // The box is exactly as tall as the picture, with no empty band left over from the loading
        // height.
        QCOMPARE(cover->height(), cover->pictureRect().height());
    }

    // A tall cover never pushes the book's title, facts and "Borrow Book" out of reach:
    // the cover is bounded by the window, and the page scrolls to everything.
    void theCoverIsBoundedByTheWindowAndEverythingCanBeReached_data()
    {
        // The tall covers are held back by the height of the window, the wide one by its width.
        // The least window is taken from the theme's own constants, so the row follows if they
        // change.
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("picture");
        QTest::newRow("760 x 600, a tall cover") << QSize(760, 600) << QSize(600, 900);
        QTest::newRow("least window, a very tall cover")
            << QSize(Theme::size::windowMinimumWidth, Theme::size::windowMinimumHeight) << QSize(300, 1500);
        QTest::newRow("1280 x 800, a tall cover") << QSize(1280, 800) << QSize(600, 900);
        QTest::newRow("1920 x 1080, a tall cover") << QSize(1920, 1080) << QSize(600, 900);
        QTest::newRow("1280 x 800, a wide cover") << QSize(1280, 800) << QSize(900, 300);
    }
    void theCoverIsBoundedByTheWindowAndEverythingCanBeReached()
    {
        QFETCH(QSize, window);
        QFETCH(QSize, picture);
        useSignedInReader();  // so that Borrow opens the dialog
        FakeServer covers;
        covers.setDefaultReply(
            ScriptedReply{.contentType = "image/png", .body = png(picture.width(), picture.height())});
        const QUrl coverUrl = freshCoverUrl(covers.apiRoot(), QStringLiteral("tall"));
        // 120 times 9 characters give a text of 1080, long enough to test scrolling to the end of
        // the page.
        const QByteArray description = QByteArray("A story. ").repeated(120);
        server->enqueue(ScriptedReply::json(200,
            R"({"data":)"
                + bookJson(1, coverUrl,
                    R"("quantity":2,"description":")" + description
                        + R"(","authors":[{"name":"Ann Lee","slug":"ann"}],"publisher":{"name":"Harbour","slug":"h"})")
                + "}"));
        app = openApp(*server, QStringLiteral("/book/book-1"), window);
        QVERIFY(app);
        // Makes sure that the window was not forced to another size by its contents, as the row
        // would then test something else.
        QCOMPARE(app->size(), window);
        QTRY_COMPARE(detail()->area(), BookDetail::Area::Book);
        NetworkImage* cover = detail()->cover();
        QTRY_COMPARE(cover->entry().phase, ImageStore::Phase::Ready);
        // The box grows to the picture's height a layout pass or two after it is ready.
        const double proportion = double(picture.width()) / picture.height();
        // The proportions run from 0.2 for 300 x 1500 to 3 for 900 x 300. The margin of 0.05
        // allows for rounding to whole pixels.
        QTRY_VERIFY(qAbs(double(cover->pictureRect().width()) / cover->pictureRect().height() - proportion) < 0.05);

        QScrollArea* scroll = detail()->scrollArea();
        // The viewport is the part of the page that can be seen at one time. The positions below
        // are mapped to it, so being inside its rectangle means being in view.
        QWidget* viewport = scroll->viewport();
        // The picture keeps its proportions within the box it is given.
        const QSize drawn = cover->pictureRect().size();
        QVERIFY2(drawn.height() <= viewport->height(),
            qPrintable(
                QStringLiteral("cover %1 px tall in a view %2 px tall").arg(drawn.height()).arg(viewport->height())));
        // With the height check above, this says that the picture stays within its box. The next
        // check makes sure that it is not drawn needlessly small either: it must come within 1
        // pixel of the width or of maxHeight().
        QVERIFY(drawn.width() <= cover->width());
        // It fills the width or the height it may take.
        QVERIFY(qAbs(drawn.width() - cover->width()) <= 1 || qAbs(drawn.height() - cover->maxHeight()) <= 1);
        QCOMPARE(cover->height(), drawn.height());

        // Each part can be scrolled into view, and then lies wholly inside it.
        for (QWidget* part : {static_cast<QWidget*>(detail()->titleLabel()), detail()->factsBox(),
                 static_cast<QWidget*>(detail()->borrowButton())}) {
            // With margins of 0 the page scrolls no further than it must. Pending events are
            // handled before the position is read, so that it is the position after scrolling.
            scroll->ensureWidgetVisible(part, 0, 0);
            QApplication::processEvents();
            const QRect seen(part->mapTo(viewport, QPoint(0, 0)), part->size());
            QVERIFY2(viewport->rect().contains(seen),
                qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 outside the view %6x%7 (scroll range %8)")
                               .arg(part->objectName())
                               .arg(seen.x())
                               .arg(seen.y())
                               .arg(seen.width())
                               .arg(seen.height())
                               .arg(viewport->width())
                               .arg(viewport->height())
                               .arg(scroll->verticalScrollBar()->maximum())));
        }
        // The end of the description is within the scroll range too.
        QLabel* end = detail()->descriptionLabel();
        // At the end of the scroll range, the lower edge of the description must lie at or above
        // the lower edge of the view; further down, its last lines could not be reached.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QApplication::processEvents();
        QVERIFY(end->mapTo(viewport, QPoint(0, end->height())).y() <= viewport->height());
        // And the button still works where it was scrolled to.
        scroll->ensureWidgetVisible(detail()->borrowButton(), 0, 0);
        QApplication::processEvents();
        QTest::mouseClick(detail()->borrowButton(), Qt::LeftButton);
        QTRY_VERIFY(detail()->borrowDialog());
    }

    // Both fields are checked, the start and the return. Each picker is hidden again before the
    // next one opens.
    void theDateFieldsOfferNoDayBeforeToday()
    {
        openBook();
        detail()->openBorrowDialog();
        for (CustomDateField* field : detail()->borrowDialog()->findChildren<CustomDateField*>()) {
            field->openPicker();
            QCOMPARE(field->picker()->calendar()->minimumDate(), QDate::currentDate());
            field->picker()->hide();
        }
    }
};

// Supplies main() with the application object that widgets need and runs the private slots as
// tests. The .moc file has to be included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(BookDetailTest)
#include "tst_book_detail.moc"
