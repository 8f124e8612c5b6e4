// The router alone: the four moves, navigate-to spacing, the administration shell and
// its sidebar controller. Screens are bare widgets named after the screen they stand
// for, so nothing here depends on the real screens.
#include "routes/inner_screen_host.h"
#include "routes/router.h"

#include <QElapsedTimer>
#include <QGraphicsEffect>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

namespace {

// The administration shell: keeps the inner screen it is given, as the real one does.
class ShellStandIn : public QWidget, public InnerScreenHost {
public:
    using QWidget::QWidget;
    // The argument must not be the screen already held: the old screen is deleted before the new
    // one is touched.
    void setInnerScreen(QWidget* screen) override
    {
        delete m_inner;
        m_inner = screen;
        screen->setParent(this);
    }
    // A QPointer turns null when the widget dies some other way, so the delete in setInnerScreen
    // is then a harmless no-op.
    QPointer<QWidget> m_inner;
};

// Administration kinds as the program's rows give them (the router knows only their routes).
RouteTable someKinds()
{
    auto kind = [](const char* path, const char* list, const char* create, const char* edit) {
        return AdminKindRoutes{QString::fromLatin1(path), QString::fromLatin1(list), QString::fromLatin1(create),
            QString::fromLatin1(edit)};
    };
    // The order of the rows counts: plain /admin is expected to show the list of the first one,
    // AdminBook.
    return RouteTable({kind("books", "AdminBook", "CreateBook", "EditBooks"),
        kind("categories", "AdminCategory", "CreateCategory", "EditCategory"),
        kind("authors", "AdminAuthor", "CreateAuthor", "EditAuthor"),
        kind("users", "AdminUser", "CreateUser", "EditUser")});
}

// The window is declared before the router because the router's initializer takes its address.
struct Outlet {
    QWidget window;
    Router* router = new Router(&window, someKinds());
    QStringList built;  // the screen names, in the order the router asked for them

    Outlet()
    {
        // The builder has to be in place before start(), or the first screen would be missing from
        // `built`, which tests expect to begin with "Home".
        router->setScreenBuilder([this](const RouteMatch& match, QWidget* parent) -> QWidget* {
            built.append(match.name);
            // Only the dashboard gets a widget that implements InnerScreenHost, since inner
            // screens are placed in that one alone.
            QWidget* screen = match.screen == Screen::MainDashboard ? new ShellStandIn(parent) : new QWidget(parent);
            screen->setObjectName(match.name);
            return screen;
        });
        window.resize(400, 300);
        // A child of a hidden window is never visible, so the isVisible() checks need the window
        // shown.
        window.show();
        router->start();
    }
};

}  // namespace

// Tests make their own router, so neither history nor the navigate-to delay carries over from one
// to the next.
class TestRouter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected history runs from the bottom screen to the current one, and starts from the "/"
    // that start() opens.
    void movesChangeTheHistory_data()
    {
        QTest::addColumn<QStringList>("moves");  // "open /p", "replace /p", "navigate /p", "back"
        QTest::addColumn<QStringList>("history");

        QTest::newRow("start") << QStringList{} << QStringList{"/"};
        QTest::newRow("open pushes") << QStringList{"open /lend"} << QStringList{"/", "/lend"};
        QTest::newRow("back pops") << QStringList{"open /lend", "back"} << QStringList{"/"};
        QTest::newRow("back on one screen does nothing") << QStringList{"back"} << QStringList{"/"};
        QTest::newRow("replace swaps the top only")
            << QStringList{"open /category", "replace /book/dune"} << QStringList{"/", "/book/dune"};
        QTest::newRow("navigate replaces everything")
            << QStringList{"open /lend", "open /category", "navigate /auth/login"} << QStringList{"/auth/login"};
        QTest::newRow("replace into admin keeps what is below")
            << QStringList{"open /lend", "replace /admin/books"} << QStringList{"/", "/admin/books"};
        // The history goes from "/" to "/admin" by the replace, then "/admin", "/lend", and "back"
        // leaves "/admin": the replaced "/" must not come back.
        QTest::newRow("open over admin, then back")
            << QStringList{"replace /admin", "open /lend", "back"} << QStringList{"/admin"};
        QTest::newRow("trailing slash is the same path") << QStringList{"open /lend/"} << QStringList{"/", "/lend"};
    }

    void movesChangeTheHistory()
    {
        QFETCH(QStringList, moves);
        QFETCH(QStringList, history);

        Outlet outlet;
        Router& router = *outlet.router;
        for (const QString& move : moves) {
            // Takes all that follows the first space: "open /lend" gives "/lend", and "back" gives
            // an empty path that is not used.
            const QString path = move.section(QLatin1Char(' '), 1);
            if (move.startsWith(QLatin1String("open")))
                router.open(path);
            else if (move.startsWith(QLatin1String("replace")))
                router.replaceWith(path);
            else if (move.startsWith(QLatin1String("navigate")))
                router.navigateTo(path);
            else
                router.goBack();
        }
        // Polls with events running, so a move that ends a little later still passes.
        QTRY_COMPARE(router.history(), history);
        QCOMPARE(router.canGoBack(), history.size() > 1);
        QVERIFY(router.currentScreen()->isVisible());
    }

    void goingBackShowsTheSameScreenAgain()
    {
        Outlet outlet;
        // A QPointer shows whether the covered screen was kept: had it been destroyed, this would
        // be null and the comparison below would fail.
        QPointer<QWidget> home = outlet.router->currentScreen();
        outlet.router->open(QStringLiteral("/lend"));
        QVERIFY(!home->isVisible());
        outlet.router->goBack();
        QCOMPARE(outlet.router->currentScreen(), home.data());
        QVERIFY(home->isVisible());
        QCOMPARE(outlet.built, (QStringList{"Home", "LendPage"}));  // going back builds nothing
    }

    // What lies over the screens (message cards) is placed again once the current
    // screen is where it stays: after its fade or slide, at once for a screen without
    // one, never for a screen left before it got there.
    void aScreenSettlesOnceItsEntranceIsOver_data()
    {
        // `atOnce` says whether the signal has already come when the last move returns, before any
        // event is processed.
        QTest::addColumn<QStringList>("moves");  // "open /p", "back"
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("fading in") << QStringList{"open /lend"} << false;
        QTest::newRow("sliding in") << QStringList{"open /admin/books"} << false;
        QTest::newRow("account screen") << QStringList{"open /auth/login"} << true;
        QTest::newRow("going back") << QStringList{"open /lend", "back"} << true;
        // Had the abandoned /lend screen settled as well, the count after the wait would be 2
        // instead of 1.
        QTest::newRow("left while fading in") << QStringList{"open /lend", "open /category"} << false;
    }
    void aScreenSettlesOnceItsEntranceIsOver()
    {
        QFETCH(QStringList, moves);
        QFETCH(bool, atOnce);
        Outlet outlet;
        Router& router = *outlet.router;
        QSignalSpy settled(&router, &Router::screenSettled);
        QPoint placeWhenSettled;
        bool fadingWhenSettled = true;
        // Reads position and effect inside the signal, because after the wait they would look
        // right even if the signal had come too early.
        connect(&router, &Router::screenSettled, this, [&] {
            placeWhenSettled = router.currentScreen()->pos();
            fadingWhenSettled = router.currentScreen()->graphicsEffect() != nullptr;
        });
        for (const QString& move : moves) {
            // Drops the signals of start() and of earlier moves, so the counts below belong to the
            // last move.
            settled.clear();
            if (move == QLatin1String("back"))
                router.goBack();
            else
                router.open(move.section(QLatin1Char(' '), 1));
        }
        // No event loop has run since the last move, so a count of 1 here means the signal was
        // sent during the call itself.
        QCOMPARE(settled.count(), atOnce ? 1 : 0);
        QTest::qWait(600);  // longer than any entrance
        QCOMPARE(settled.count(), 1);
        QCOMPARE(placeWhenSettled, QPoint(0, 0));
        QVERIFY(!fadingWhenSettled);
    }

    void navigateToTheShownPathDoesNothing()
    {
        Outlet outlet;
        QWidget* home = outlet.router->currentScreen();
        QSignalSpy changes(outlet.router, &Router::historyChanged);
        outlet.router->navigateTo(QStringLiteral("/"));
        // Gives a postponed change time to show up before the count is taken as zero.
        QTest::qWait(50);
        QCOMPARE(outlet.router->currentScreen(), home);
        QCOMPARE(changes.count(), 0);
    }

    void navigateToWaitsAndTheLastRequestWins()
    {
        Outlet outlet;
        Router& router = *outlet.router;
        QStringList shown;
        // Keeps the path at every change, so a screen shown only briefly between two others would
        // be noticed too.
        connect(&router, &Router::historyChanged, this, [&] { shown.append(router.currentPath()); });

        router.navigateTo(QStringLiteral("/admin/books"));  // the first one goes at once
        QCOMPARE(router.currentPath(), QStringLiteral("/admin/books"));
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        router.navigateTo(QStringLiteral("/admin/users"));
        router.navigateTo(QStringLiteral("/admin/authors"));
        QTest::qWait(300);  // less than 500 ms after the previous request: nothing yet
        // The wait can oversleep, and past 500 ms the next path may rightly be shown. The check
        // runs only below 450 ms, which leaves a margin of 50 ms.
        if (sinceFirst.elapsed() < 450)  // a loaded machine may have slept longer
            QCOMPARE(router.currentPath(), QStringLiteral("/admin/books"));
        QTRY_COMPARE(router.currentPath(), QStringLiteral("/admin/authors"));
        // Waits out one more spacing period, so that a queued /admin/users would have appeared in
        // `shown` if the later request had not displaced it.
        QTest::qWait(600);
        QCOMPARE(shown, (QStringList{"/admin/books", "/admin/authors"}));
    }

    // The path stays "/admin" although the books list is shown: choosing the first list does not
    // rewrite the address.
    void theAdminAreaShowsItsFirstListInsideTheShell()
    {
        Outlet outlet;
        outlet.router->open(QStringLiteral("/admin"));
        QCOMPARE(outlet.router->currentScreen()->objectName(), QStringLiteral("MainDashboard"));
        QCOMPARE(outlet.router->currentInnerScreen()->objectName(), QStringLiteral("AdminBook"));
        QCOMPARE(outlet.router->currentPath(), QStringLiteral("/admin"));
    }

    void adminShellStaysWhileInnerScreenChanges()
    {
        Outlet outlet;
        Router& router = *outlet.router;
        router.navigateTo(QStringLiteral("/admin/books"));
        QWidget* shell = router.currentScreen();
        QPointer<QWidget> books = router.currentInnerScreen();
        QCOMPARE(shell->objectName(), QStringLiteral("MainDashboard"));
        // Moves the selection off its starting value 0, so that a controller made anew by the next
        // navigation would be told apart.
        router.sidebarController()->selectIndex(1);

        router.navigateTo(QStringLiteral("/admin/categories"));
        // This request follows the previous one within the spacing time, so it is carried out
        // later and has to be waited for.
        QTRY_COMPARE(router.currentPath(), QStringLiteral("/admin/categories"));
        QCOMPARE(router.currentScreen(), shell);
        QCOMPARE(router.currentInnerScreen()->objectName(), QStringLiteral("AdminCategory"));
        QCOMPARE(router.sidebarController()->selectedIndex(), 1);
        QVERIFY(!books);  // the shell let go of the inner screen it no longer shows
        QCOMPARE(router.history(), QStringList{"/admin/categories"});
    }

    void sidebarControllerLivesWithTheAdminScreens()
    {
        Outlet outlet;
        Router& router = *outlet.router;
        QVERIFY(!router.sidebarController());

        router.replaceWith(QStringLiteral("/admin"));
        QPointer<SidebarController> first = router.sidebarController();
        QVERIFY(first);
        QCOMPARE(first->selectedIndex(), 0);
        QVERIFY(first->isExtended());
        // Both values differ from the starting ones (index 0, extended), which lets the end of the
        // test tell a fresh controller from a reused one.
        first->selectIndex(4);
        first->setExtended(false);

        router.open(QStringLiteral("/lend"));  // an admin screen is still below
        QCOMPARE(router.sidebarController(), first.data());
        router.goBack();
        router.replaceWith(QStringLiteral("/admin/users/create"));
        QCOMPARE(router.sidebarController(), first.data());

        router.navigateTo(QStringLiteral("/"));  // no admin screen left: the module ends
        QVERIFY(!router.sidebarController());
        // The getter is already null above, but the object itself may be destroyed a little later,
        // hence the polling.
        QTRY_VERIFY(!first);

        router.replaceWith(QStringLiteral("/admin/books"));
        // Checked by its starting values and not by comparing pointers, since a new object may get
        // the address of the destroyed one.
        SidebarController* second = router.sidebarController();
        QVERIFY(second);
        QCOMPARE(second->selectedIndex(), 0);
        QVERIFY(second->isExtended());
    }

    // No builder is set, and the start path needs both a shell and an inner screen, so the router
    // must supply the two widgets itself. It is declared after the window and so destroyed first.
    void withoutABuilderEveryPathStillShowsAWidget()
    {
        QWidget window;
        Router router(&window, someKinds());
        router.start(QStringLiteral("/admin/books"));
        QVERIFY(router.currentScreen());
        QVERIFY(router.currentInnerScreen());
    }

    // Taking the path also clears it, so a second sign-in gets an empty string and is not sent to
    // the old page.
    void signingInLeadsBackOnce()
    {
        Outlet outlet;
        outlet.router->setAfterSignIn(QStringLiteral("/book/dune"));
        QCOMPARE(outlet.router->takeAfterSignIn(), QStringLiteral("/book/dune"));
        QCOMPARE(outlet.router->takeAfterSignIn(), QString());
    }
};

QTEST_MAIN(TestRouter)
#include "tst_router.moc"
