// The desk's keyboard on every kind of screen, against the real service: what each
// shortcut does where it means something, and that it does nothing where it does not
// (no search to focus, no back control shown, a dialog or menu open).
#include "cubit/book/book_cubit.h"
#include "cubit/holder_scope.h"
#include "database/window_geometry_setting.h"
#include "journey.h"
#include "routes/router.h"
#include "ui/catalogue/banner_carousel.h"
#include "ui/catalogue/book_grid_view.h"
#include "ui/catalogue/search_bar.h"
#include "ui/pages/admin/form/admin_form_screen.h"
#include "ui/pages/admin/list/admin_list_page.h"
#include "ui/pages/user/book/book_detail.h"
#include "ui/pages/user/home/home.h"
#include "ui/pages/user/lend/lend_page.h"
#include "ui/widgets/custom_datatable/custom_datatable.h"
#include "ui/widgets/dialog/question_dialog.h"
#include "ui/widgets/snackbar/custom_snackbar.h"
#include "ui/widgets/titlebar/right_side.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using journey::Journey;

namespace {

// Presses keys as a person does: into the widget that has the keyboard.
void press(QWidget* window, const QString& keys)
{
    // An open popup takes the keyboard ahead of the focus widget, so it is asked for first. The
    // window itself is the last resort, when no widget has the focus.
    QWidget* target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget();
    if (!target)
        target = window;
    // This name is no key text, so it has to be caught before QKeySequence parses it.
    if (keys == QLatin1String("mouse back")) {
        QTest::mouseClick(target, Qt::BackButton);
        return;
    }
    // Only the first chord is sent: "Ctrl+F" becomes Key_F with the control modifier, and a second
    // chord in the text would be dropped.
    const QKeyCombination key = QKeySequence(keys)[0];
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
}

}  // namespace

// One Journey, and so one window and one service, serves every test and data row. Nothing is
// rebuilt between them: each test first calls goTo(), which starts from whatever screen the one
// before left, and lends pile up over the run.
class DeskKeysTest : public QObject {
    Q_OBJECT

private:
    // Made in initTestCase and dropped in cleanupTestCase; app() may be called only between the
    // two.
    std::unique_ptr<Journey> m_trip;
    // Slugs of the books to lend. It must not be empty: lendAnotherBook() divides by its size, and
    // the "book" screen opens its first entry.
    std::vector<std::string> m_slugs;
    std::string m_adminToken;
    // Counts lends over the whole run and is not reset between tests, so successive lends move on
    // to the next slug.
    size_t m_lends = 0;
    // Set by the "question" screen alone. Being a QPointer, it turns null if the dialog is
    // deleted, so the checks allow for both a hidden and a deleted dialog.
    QPointer<QuestionDialog> m_dialog;

    MyApp& app() const { return m_trip->app(); }

    // A new lend of the administrator's, so a screen that reloads shows one row more.
    int lendAnotherBook(const QString& finish = QStringLiteral("2030-01-08 00:00:00.000"))
    {
        // The index wraps round: with 80 slugs, lend 0 takes the first book, lend 79 the last and
        // lend 80 the first again.
        const std::string slug = m_slugs.at(m_lends++ % m_slugs.size());
        const sbtest::Json body = {{"id", nullptr}, {"start_date", "2020-01-01 00:00:00.000"},
            {"finish_date", finish.toStdString()}, {"returned", nullptr}, {"book", nullptr}, {"user", nullptr}};
        // The slug in the path names the book, which is why the body leaves "book" null. The id in
        // the answer is what the tests later look for in the tables.
        const sbtest::Reply reply = m_trip->api().post("/api/lends/" + slug, body, m_adminToken);
        return reply.body["data"]["id"].get<int>();
    }

    // Null on every screen but the two kinds of list. keysOnScreens() relies on that to choose how
    // it proves a reload: by a table row or by the BookCubit's states.
    CustomDatatable* shownTable() const
    {
        if (auto* page = qobject_cast<LendPage*>(m_trip->screen()))
            return page->table();
        if (auto* page = m_trip->listPage())
            return page->table();
        return nullptr;
    }

    // An empty table never counts as settled, so at least one lend must exist before a list is
    // visited; initTestCase makes it.
    bool tableSettled() const
    {
        CustomDatatable* table = shownTable();
        return table && table->rowCount() > 0 && !table->isLoadingShown();
    }

    // Brings the window to `screen` the way the row names it.
    bool goTo(const QString& screen)
    {
        // Cards left by an earlier row would upset the card counts: the "card" screen wants
        // exactly one.
        m_trip->closeCards();
        Router& router = app().router();
        // The keys reach the window that has the keyboard (a menu opened before takes it).
        const auto active = [&] {
            // The popup has to be gone before the window is activated, or the next keys would go
            // to the menu. If it stays open, the result is false even when the window does become
            // active.
            const bool popupGone = QTest::qWaitFor([] { return !QApplication::activePopupWidget(); });
            QTest::qWait(50);
            app().activateWindow();
            // The offscreen platform leaves a closed menu the active window.
            QApplication::setActiveWindow(&app());
            // Both are asked: the wait lets the activation come through, and the comparison makes
            // sure that no other window of the program is the active one.
            return popupGone && QTest::qWaitForWindowActive(&app()) && QApplication::activeWindow() == &app();
        };
        const auto at = [&](const QString& path) {
            // Navigations are spaced: one asked sooner would land late, on the screen
            // the row is about.
            QTest::qWait(Router::navigateSpacingMs + 50);
            router.navigateTo(path);
            // The home screen's list has come in: nothing of it arrives on the next screen.
            const auto homeLoaded = [&] {
                // The state is read anew at each poll, since the cubit may hold another kind of
                // state, or loaded data with another status, until the books arrive.
                const auto* data = std::get_if<BookDataLoaded>(&app().holders().get<BookCubit>().state());
                return data && data->status == StatusWidget::SUCCESS;
            };
            // The conditions run in order and stop at the first failure: path reached, journey
            // idle, books loaded (for "/" only, up to 10 seconds), and the window active last, so
            // that it has the keyboard when the caller goes on.
            return m_trip->waitForPath(path) && m_trip->waitUntilIdle()
                && (path != QLatin1String("/") || QTest::qWaitFor(homeLoaded, 10000)) && active();
        };
        if (screen == QLatin1String("home") || screen == QLatin1String("account menu")) {
            if (!at(QStringLiteral("/")))
                return false;
            if (screen == QLatin1String("account menu")) {
                RightSide* bar = m_trip->screen()->findChild<RightSide*>();
                QTest::mouseClick(bar->accountButton(), Qt::LeftButton);
                // The menu is left open on purpose: press() finds it as the active popup and sends
                // the keys there.
                return QTest::qWaitFor([bar] { return bar->accountMenu() && bar->accountMenu()->isVisible(); });
            }
            return true;
        }
        if (screen == QLatin1String("book")) {
            // As a card opens it: in place of the home screen, nothing to go back to.
            const QString path = QStringLiteral("/book/") + QString::fromStdString(m_slugs.front());
            // The comma expression replaces the route only once the home screen is ready, and its
            // value is that of waitForPath(). The last wait holds the keys back until the page
            // shows its book area.
            return at(QStringLiteral("/")) && (router.replaceWith(path), m_trip->waitForPath(path))
                && QTest::qWaitFor(
                    [&] { return qobject_cast<BookDetail*>(m_trip->screen())->area() == BookDetail::Area::Book; });
        }
        if (screen == QLatin1String("lend list")) {
            // Going through the menu gives the keyboard to a popup, so active() is called once
            // more at the end to bring it back to the window. The home screen visited first is
            // where "back to /" leads.
            return at(QStringLiteral("/")) && m_trip->chooseFromAccountMenu(QStringLiteral("Lend List"))
                && m_trip->waitForPath(QStringLiteral("/lend")) && QTest::qWaitFor([&] { return tableSettled(); })
                && active();
        }
        if (screen == QLatin1String("admin lends") || screen == QLatin1String("question")
            || screen == QLatin1String("card")) {
            // The question and the card both sit on top of this list, so its table must have its
            // rows first: askDelete(0) needs a first row.
            if (!at(QStringLiteral("/admin/lends")) || !QTest::qWaitFor([&] { return tableSettled(); }))
                return false;
            if (screen == QLatin1String("question")) {
                // This only raises the question for the first row; nothing here answers it. The
                // dialog is then looked up among the window's children.
                m_trip->listPage()->askDelete(0);
                m_dialog = app().findChild<QuestionDialog*>();
                return m_dialog && QTest::qWaitFor([&] { return m_dialog->isVisible(); });
            }
            if (screen == QLatin1String("card")) {
                CustomSnackbar(&app().messages())
                    .showMaterial(QStringLiteral("Oh No!"), ContentType::failure, QStringLiteral("Refused"));
                // Exactly one, because closeCards() ran at the start. The Escape row later expects
                // this count to fall by one.
                return m_trip->cards().size() == 1;
            }
            return true;
        }
        if (screen == QLatin1String("lend form")) {
            // The form gets a lend made for it, so a lend with id 17 would open /admin/lends/17.
            // The list is visited before the form, which gives the back control its target.
            const QString path = QStringLiteral("/admin/lends/%1").arg(lendAnotherBook());
            return at(QStringLiteral("/admin/lends")) && at(path) && QTest::qWaitFor([&] {
                auto* form = qobject_cast<AdminFormScreen*>(m_trip->screen());
                return form && form->isLoaded();
            });
        }
        if (screen == QLatin1String("sign-in"))
            return at(QStringLiteral("/auth/login"));
        // A screen name that no branch knows ends here and fails the caller's QVERIFY, so a
        // misspelt row cannot pass.
        return false;
    }

    // Looks for the id rather than counting rows, so it tells one particular lend from any other.
    // An empty table gives false.
    static bool shows(CustomDatatable* table, int lendId)
    {
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->handle().rowAt(r)->cell(QStringLiteral("id")).toInt() == lendId)
                return true;
        return false;
    }

    // Null means the screen has no search field; a row that expects "search" there fails on its
    // QVERIFY.
    QWidget* searchFieldOf(QWidget* screen) const
    {
        if (auto* home = qobject_cast<Home*>(screen))
            return home->searchBar()->field();
        if (auto* list = qobject_cast<AdminListPage*>(screen))
            return list->searchBox();
        return nullptr;
    }

private Q_SLOTS:
    // The order matters: the token needs the sign-in, and lending needs both the token and the
    // slugs.
    void initTestCase()
    {
        m_trip = std::make_unique<Journey>();
        QVERIFY(m_trip->signInAsAdmin());
        m_adminToken = m_trip->adminToken();
        // Every book of the demo library: each lend takes a copy of another book.
        for (int page = 1; page <= 4; ++page) {
            // Four pages of 20 give at most 80 books.
            const sbtest::Reply books = m_trip->api().get("/api/books?page=" + std::to_string(page) + "&limit=20");
            for (const auto& book : books.body["data"]["data"])
                m_slugs.push_back(book["slug"].get<std::string>());
        }
        // Checked before the first lend, which would otherwise take a remainder by zero.
        QVERIFY(!m_slugs.empty());
        // Gives both lend tables a first row, without which tableSettled() would never come true.
        lendAnotherBook();
        app().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app()));
    }

    void cleanupTestCase() { m_trip.reset(); }

    // Runs after each data row, also after a failed one. A dialog or menu left open would keep the
    // keyboard from the next row.
    void cleanup()
    {
        if (m_dialog)
            m_dialog->close();
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    // In each row "screen" must be a name goTo() knows, and "expected" must match a branch of
    // keysOnScreens() to the letter.
    void keysOnScreens_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("keys");
        // "search", "reload", "back to <path>", "closes it", or "nothing".
        QTest::addColumn<QString>("expected");

        QTest::newRow("home: Ctrl+F") << "home"
                                      << "Ctrl+F"
                                      << "search";
        QTest::newRow("home: /") << "home"
                                 << "/"
                                 << "search";
        QTest::newRow("home: F5") << "home"
                                  << "F5"
                                  << "reload";
        QTest::newRow("home: Alt+Left, no back shown") << "home"
                                                       << "Alt+Left"
                                                       << "nothing";
        QTest::newRow("book: Ctrl+R") << "book"
                                      << "Ctrl+R"
                                      << "reload";
        QTest::newRow("book: Ctrl+F, no search") << "book"
                                                 << "Ctrl+F"
                                                 << "nothing";
        QTest::newRow("book: Alt+Left, no back shown") << "book"
                                                       << "Alt+Left"
                                                       << "nothing";
        QTest::newRow("lend list: F5") << "lend list"
                                       << "F5"
                                       << "reload";
        QTest::newRow("lend list: Ctrl+R") << "lend list"
                                           << "Ctrl+R"
                                           << "reload";
        QTest::newRow("lend list: Ctrl+F, no search") << "lend list"
                                                      << "Ctrl+F"
                                                      << "nothing";
        QTest::newRow("lend list: /, no search") << "lend list"
                                                 << "/"
                                                 << "nothing";
        QTest::newRow("lend list: Alt+Left") << "lend list"
                                             << "Alt+Left"
                                             << "back to /";
        QTest::newRow("lend list: mouse back") << "lend list"
                                               << "mouse back"
                                               << "back to /";
        QTest::newRow("admin lends: Ctrl+F") << "admin lends"
                                             << "Ctrl+F"
                                             << "search";
        QTest::newRow("admin lends: F5") << "admin lends"
                                         << "F5"
                                         << "reload";
        QTest::newRow("admin lends: Alt+Left, no back shown") << "admin lends"
                                                              << "Alt+Left"
                                                              << "nothing";
        QTest::newRow("admin lends: mouse back, no back shown") << "admin lends"
                                                                << "mouse back"
                                                                << "nothing";
        QTest::newRow("lend form: Alt+Left") << "lend form"
                                             << "Alt+Left"
                                             << "back to /admin/lends";
        QTest::newRow("lend form: mouse back") << "lend form"
                                               << "mouse back"
                                               << "back to /admin/lends";
        QTest::newRow("lend form: F5 leaves the form alone") << "lend form"
                                                             << "F5"
                                                             << "nothing";
        QTest::newRow("lend form: Ctrl+F, no search") << "lend form"
                                                      << "Ctrl+F"
                                                      << "nothing";
        QTest::newRow("sign-in: Alt+Left") << "sign-in"
                                           << "Alt+Left"
                                           << "back to /";
        QTest::newRow("question: Ctrl+F") << "question"
                                          << "Ctrl+F"
                                          << "nothing";
        QTest::newRow("question: F5") << "question"
                                      << "F5"
                                      << "nothing";
        QTest::newRow("question: Ctrl+Q") << "question"
                                          << "Ctrl+Q"
                                          << "nothing";
        QTest::newRow("question: mouse back") << "question"
                                              << "mouse back"
                                              << "nothing";
        QTest::newRow("question: Escape") << "question"
                                          << "Esc"
                                          << "closes it";
        QTest::newRow("card: Escape") << "card"
                                      << "Esc"
                                      << "closes it";
        // A card, unlike the question dialog, leaves the window's shortcuts working.
        QTest::newRow("card: Ctrl+F still searches") << "card"
                                                     << "Ctrl+F"
                                                     << "search";
        QTest::newRow("account menu: Ctrl+Q") << "account menu"
                                              << "Ctrl+Q"
                                              << "nothing";
        QTest::newRow("account menu: F5") << "account menu"
                                          << "F5"
                                          << "nothing";
    }

    void keysOnScreens()
    {
        QFETCH(QString, screen);
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        QVERIFY(goTo(screen));

        // Everything is recorded after goTo() has finished, so the differences found later come
        // from the key alone.
        const QString pathBefore = m_trip->path();
        QWidget* const screenBefore = m_trip->screen();
        QWidget* const focusBefore = QApplication::focusWidget();
        QWidget* const popupBefore = QApplication::activePopupWidget();
        const int cardsBefore = int(m_trip->cards().size());
        // Made only now, so the states sent while the screen was loading are not counted.
        QSignalSpy bookStates(&app().holders().get<BookCubit>(), &CubitBase::stateChanged);
        // One lend more in the service: a table that reloads shows it.
        CustomDatatable* table = shownTable();
        const int rowsBefore = table ? table->rowCount() : 0;
        // Lent through the service and not through the window, and before the key is pressed: the
        // table stays as it was unless the key makes it ask again.
        const int newLend = lendAnotherBook();

        press(&app(), keys);

        if (expected == QLatin1String("search")) {
            QWidget* field = searchFieldOf(screenBefore);
            QVERIFY(field);
            // Tried repeatedly, because the focus may move only after some events have been
            // handled.
            QTRY_COMPARE(QApplication::focusWidget(), field);
            QCOMPARE(m_trip->path(), pathBefore);
        } else if (expected == QLatin1String("reload")) {
            if (table) {
                // The new id in the table is the proof of a reload; the loading sign must be gone
                // as well before the row ends.
                QTRY_VERIFY_WITH_TIMEOUT(shows(table, newLend), 10000);
                QTRY_VERIFY(!table->isLoadingShown());
            } else {
                // A new state has to be seen first: the books may already have been loaded before
                // the key, and the status alone would then pass without any reload.
                QTRY_VERIFY(!bookStates.isEmpty());
                const auto* data = std::get_if<BookDataLoaded>(&app().holders().get<BookCubit>().state());
                QTRY_VERIFY(data && data->status == StatusWidget::SUCCESS);
            }
            QCOMPARE(m_trip->path(), pathBefore);
        } else if (expected.startsWith(QLatin1String("back to "))) {
            // The first 8 characters are "back to ", so "back to /admin/lends" leaves
            // "/admin/lends".
            QVERIFY(m_trip->waitForPath(expected.mid(8)));
        } else if (expected == QLatin1String("closes it")) {
            // The dialog may be hidden or deleted by now, and either counts as closed. For a card,
            // the number shown has to drop by one.
            if (screen == QLatin1String("question"))
                QTRY_VERIFY(!m_dialog || !m_dialog->isVisible());
            else
                QTRY_COMPARE(int(m_trip->cards().size()), cardsBefore - 1);
            QCOMPARE(m_trip->path(), pathBefore);
            // Escape may close what lies on top, but not the window under it.
            QVERIFY(app().isVisible());
        } else {
            // Any other word in the table of rows fails here instead of passing as "nothing".
            QCOMPARE(expected, QStringLiteral("nothing"));
            // There is no event to wait for when nothing should happen, so an unwanted reaction
            // gets 400 ms to show itself before the checks.
            QTest::qWait(400);
            QCOMPARE(m_trip->path(), pathBefore);
            QCOMPARE(m_trip->screen(), screenBefore);
            QVERIFY(app().isVisible());
            // The focus is not compared while the account menu is open; the popup check below
            // covers that screen.
            if (screen != QLatin1String("account menu"))
                QCOMPARE(QApplication::focusWidget(), focusBefore);
            QCOMPARE(QApplication::activePopupWidget(), popupBefore);
            QCOMPARE(int(m_trip->cards().size()), cardsBefore);
            // No new state means no reload of the books, which is what covers the screens without
            // a table.
            QCOMPARE(bookStates.count(), 0);
            // The service already holds one more lend, so an unchanged count without the new id
            // shows that the table did not ask again.
            if (table) {
                QCOMPARE(table->rowCount(), rowsBefore);
                QVERIFY(!shows(table, newLend));
            }
            if (screen == QLatin1String("question"))
                QVERIFY(m_dialog && m_dialog->isVisible());
        }
    }

    // Late and due-soon lends are marked in both lend tables, with a word and an icon,
    // on the date boundaries of the desk's calendar.
    void lendMarksInBothTables()
    {
        // Counts from today, so the cases hold on any day: on 2030-01-08, finishing(-1) gives
        // "2030-01-07 00:00:00.000".
        const auto finishing = [](int days) {
            return QDate::currentDate().addDays(days).toString(QStringLiteral("yyyy-MM-dd"))
                + QStringLiteral(" 00:00:00.000");
        };
        // An empty mark stands for a cell with neither word nor icon.
        struct Case {
            int id;
            QString mark;
        };
        // The dates sit on both sides of each boundary: yesterday is late, today and the day after
        // tomorrow are due soon, and three days ahead has no mark yet.
        QList<Case> cases{{lendAnotherBook(finishing(-1)), QStringLiteral("Late")},
            {lendAnotherBook(finishing(0)), QStringLiteral("Due soon")},
            {lendAnotherBook(finishing(2)), QStringLiteral("Due soon")}, {lendAnotherBook(finishing(3)), QString()}};
        // Same date as the late case, but given back: a returned lend must carry no mark, however
        // late its date is. It needs its id first, so it is lent and then returned.
        const int returnedLate = lendAnotherBook(finishing(-1));
        m_trip->api().post(
            "/api/admin/lends/return/" + std::to_string(returnedLate), sbtest::Json::object(), m_adminToken);
        cases.append({returnedLate, QString()});

        // All the lends exist before either list is opened, so no reload is needed here.
        for (const QString& screen : {QStringLiteral("lend list"), QStringLiteral("admin lends")}) {
            QVERIFY(goTo(screen));
            CustomDatatable* table = shownTable();
            // The column is found by its title, so the check does not depend on its position in
            // either table; -1 means that there is none.
            const int dueColumn = [&] {
                for (int c = 0; c < table->columns().size(); ++c)
                    if (table->columns()[c].title == QLatin1String("Due"))
                        return c;
                return -1;
            }();
            QVERIFY2(dueColumn >= 0, qPrintable(screen));
            for (const Case& expected : cases) {
                // Stays -1 until the id is found, which also ends the loop; a lend that is not in
                // the table fails below with the screen's name.
                int row = -1;
                for (int r = 0; r < table->rowCount() && row < 0; ++r)
                    if (table->handle().rowAt(r)->cell(QStringLiteral("id")).toInt() == expected.id)
                        row = r;
                QVERIFY2(row >= 0, qPrintable(screen));
                // The row number comes from the table's handle and is used in the view's model, so
                // the two must list the rows in the same order.
                const QModelIndex cell = table->view()->model()->index(row, dueColumn);
                QCOMPARE(cell.data(Qt::DisplayRole).toString(), expected.mark);
                // Not colour alone: a marked cell carries an icon besides its word.
                QCOMPARE(cell.data(Qt::DecorationRole).value<QIcon>().isNull(), expected.mark.isEmpty());
            }
        }
    }

    // The first run on a 1280 x 800 screen (or larger) shows the home screen's first row
    // of covers without scrolling: the banners give way; a tall window keeps them whole.
    void firstRowOfCoversWithoutScrolling_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("fullBanners");
        // firstRunSize() turns a screen size into the window size the first run would take, so
        // these rows test the window and not the bare screen size.
        QTest::newRow("first run on 1280x800") << MyApp::firstRunSize({1280, 800}) << false;
        QTest::newRow("first run on 1920x1080") << MyApp::firstRunSize({1920, 1080}) << false;
        QTest::newRow("1920x1080 window") << journey::wide << true;
    }
    void firstRowOfCoversWithoutScrolling()
    {
        QFETCH(QSize, window);
        QFETCH(bool, fullBanners);
        QVERIFY(goTo(QStringLiteral("home")));
        m_trip->resize(window);
        auto* home = qobject_cast<Home*>(m_trip->screen());
        BookGridView* grid = home->grid();
        // cardRect(0) needs a first card, so the books must be there before anything is measured.
        QTRY_VERIFY(!grid->books().empty());
        // Back to the top, as the bottom of the first card is compared with the height of the
        // viewport. The comparison is retried while the layout follows the new size.
        grid->verticalScrollBar()->setValue(0);
        QTRY_VERIFY2(grid->cardRect(0).bottom() <= grid->viewport()->height(),
            qPrintable(QStringLiteral("first row ends at %1, view %2 high")
                           .arg(grid->cardRect(0).bottom())
                           .arg(grid->viewport()->height())));
        // Checks both ways: the full height where the row wants whole banners, and any other
        // height where it does not.
        QCOMPARE(home->carousel()->height() == Home::carouselHeight, fullBanners);
        // The window is shared, so the tests that follow get the laptop size back.
        m_trip->resize(journey::laptop);
    }

    // "/" typed into a field is a character, not a jump to the search.
    void slashInAFieldIsText()
    {
        QVERIFY(goTo(QStringLiteral("admin lends")));
        QLineEdit* box = m_trip->listPage()->searchBox();
        box->setFocus();
        // press() types into whatever has the focus, so the box must really have it first.
        QTRY_COMPARE(QApplication::focusWidget(), box);
        press(&app(), QStringLiteral("/"));
        QCOMPARE(box->text(), QStringLiteral("/"));
        // Leaves no search text behind in the shared window.
        box->clear();
    }

    // Ctrl+Q ends the run as the close button does: the window closes and is kept for
    // the next run.
    void ctrlQClosesTheWindow()
    {
        // Emptied first, so that a geometry found at the end can only have been stored during this
        // test.
        storeWindowGeometry({});
        QVERIFY(goTo(QStringLiteral("home")));
        // This has to stay the last test: Qt Test runs the functions in the order they are
        // declared, and after this key the shared window is closed.
        press(&app(), QStringLiteral("Ctrl+Q"));
        QTRY_VERIFY(!app().isVisible());
        QVERIFY(!readWindowGeometry().isEmpty());
    }
};

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(DeskKeysTest)
#include "tst_desk_keys.moc"
