// The window as a whole: every path shows its real screen, and the title bars' account
// menu and back button, all through the real MyApp. (The router's moves are tested on
// their own, without screens.)
#include "app/my_app.h"
#include "cubit/holder_scope.h"
#include "database/memory_secret_backend.h"
#include "database/shared_key_value.h"
#include "fake_account_session.h"
#include "fake_server.h"
#include "routes/router.h"
#include "task_helpers.h"
#include "ui/theme/theme.h"
#include "ui/widgets/appbar/admin_appbar.h"
#include "ui/widgets/titlebar/back_button.h"
#include "ui/widgets/titlebar/drag_area.h"
#include "ui/widgets/titlebar/left_side.h"
#include "ui/widgets/titlebar/right_side.h"
#include "ui/widgets/titlebar/window_buttons.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QWindow>

using OptionalUser = std::optional<User>;
// Lets an optional user travel through QVariant, which the OptionalUser columns and QFETCH of the
// data-driven tests need. The macro specialises a Qt template, so it has to stand at global scope,
// outside the namespace below.
Q_DECLARE_METATYPE(OptionalUser)

namespace {

// session only observes: the object belongs to app, which took it over in makeFrame(), so it is
// valid just as long as app lives.
struct Frame {
    HeldLogoutSession* session;
    std::unique_ptr<MyApp> app;
    Router& router() const { return app->router(); }
};

// A shown window whose session store holds `user` (or nobody).
Frame makeFrame(OptionalUser user = std::nullopt, QSize size = {1280, 800})
{
    // The store outlives each test, so it is reset before a new window can read it. Both store
    // calls are awaited, because the window must find the user already there when it loads the
    // account.
    awaitTask(SharedKeyValue().deleteToken());
    if (user)
        awaitTask(SharedKeyValue().setUser(*user));
    auto session = std::make_unique<HeldLogoutSession>();
    // Taken before the move below, after which the unique_ptr is empty. Tests use this pointer to
    // count sign-outs and to let a held one finish.
    HeldLogoutSession* raw = session.get();
    ServiceSettings offline;
    offline.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9/api/"));  // nothing is sent
    Frame frame{raw, std::make_unique<MyApp>(offline, std::move(session))};
    // A request below the window's minimum is raised to it, which the smallest-window test uses by
    // asking for 1 by 1.
    frame.app->resize(size);
    frame.app->show();
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(frame.app.get());
    return frame;
}

// The screen the path shows: the inner screen for administration paths.
QWidget* shownScreen(const Router& router)
{
    // An administration path has two screens, the shell and the inner one within it; the inner one
    // is what the path names. Other paths have no inner screen and fall back to the current
    // screen.
    return router.currentInnerScreen() ? router.currentInnerScreen() : router.currentScreen();
}

// The bar belongs to the current screen, so a pointer from here speaks for that screen alone: ask
// again after each move. It is null when the screen has no such bar.
RightSide* titleBarRight(const Router& router)
{
    return router.currentScreen()->findChild<RightSide*>();
}

// Takes the entries in menu order; a separator would show up as an empty text and so break a
// comparison.
QStringList menuEntries(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts.append(action->text());
    return texts;
}

// The entries depend on the stored user, which is loaded asynchronously, so the click waits for
// that. Gives null if loading takes too long, which callers check before using the menu.
QMenu* openAccountMenu(const Router& router)
{
    RightSide* right = titleBarRight(router);
    if (!QTest::qWaitFor([right] { return right->userLoaded(); }))
        return nullptr;
    // A real click, so the button's own wiring is tested too. The menu has to open without
    // blocking, or the call would not return while it is up.
    QTest::mouseClick(right->accountButton(), Qt::LeftButton);
    return right->accountMenu();
}

// Matches the whole text, case included, and gives null when there is no such entry.
QAction* menuAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// An absent name or role stays unset, which is not the same as an empty one: user("", "member")
// has a name of no characters, while user("alice", std::nullopt) has no role at all. The id and
// the email are the same for each user made here.
User user(std::optional<QString> name, std::optional<QString> roleName)
{
    User u;
    u.id = 7;
    u.name = std::move(name);
    u.email = QStringLiteral("reader@example.org");
    if (roleName) {
        Role role;
        role.name = roleName;
        u.role = role;
    }
    return u;
}

}  // namespace

// Each test builds its own window, but they share one secret store. makeFrame() resets it, and the
// one test that builds MyApp directly writes its own token and user first.
class TestAppFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Must run before the first window or store access; the backend set here then serves the whole
    // run.
    void initTestCase() { SharedKeyValue::useSecretBackend(std::make_shared<MemorySecretBackend>()); }
    void pathsResolveToTheirScreens_data();
    void pathsResolveToTheirScreens();
    void unknownPathShowsNotFoundWithAWayHome();
    void accountMenuFollowsTheStoredUser_data();
    void accountMenuFollowsTheStoredUser();
    void accountNameIsShownAsWritten_data();
    void accountNameIsShownAsWritten();
    void accountMenuEntriesMove_data();
    void accountMenuEntriesMove();
    void logoutShowsSignInBeforeTheRequestEnds();
    void logoutSignsOutThroughTheSharedHolder();
    void backButtonOnlyWhenHistoryCanGoBack();
    void adminHeaderOffersDrawerOnlyOnMobile_data();
    void adminHeaderOffersDrawerOnlyOnMobile();
    void accountMenuHighlightsTheActiveEntry_data();
    void accountMenuHighlightsTheActiveEntry();
    void accountButtonOpensFromTheKeyboard_data();
    void accountButtonOpensFromTheKeyboard();
    void accountButtonFocusRingSurroundsIt();
    void aBarLinkLooksFocusedOnlyWhileItHasTheKeyboard();
    void titleBarsFitTheSmallestWindow_data();
    void titleBarsFitTheSmallestWindow();
};

void TestAppFrame::pathsResolveToTheirScreens_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("screen");  // the component name
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<qint64>("decimalKey");  // -1: none

    // The path doubles as the row's name, so a failure names it. Rows without a parameter or a
    // numeric key leave the defaults, an empty string and -1.
    auto row = [](const char* path, const char* screen, const char* parameter = "", qint64 decimalKey = -1) {
        QTest::newRow(path) << QString::fromLatin1(path) << QString::fromLatin1(screen)
                            << QString::fromLatin1(parameter) << decimalKey;
    };
    row("/", "Home");
    row("/book/the-hobbit", "BookDetail", "the-hobbit");
    row("/lend", "LendPage");
    row("/category", "CategoryPage");
    row("/category/fantasy", "CategoryDetail", "fantasy");
    row("/auth/login", "LoginPage");
    row("/auth/register", "RegisterPage");
    row("/auth/forgot", "ForgotPage");
    row("/admin", "MainDashboard");
    row("/admin/dashboard", "Dashboard");
    row("/admin/books", "AdminBook");
    // The fixed word has to win over the parameter in the same place: this is CreateBook, not
    // EditBooks with the parameter "create".
    row("/admin/books/create", "CreateBook");
    row("/admin/books/dune", "EditBooks", "dune");
    row("/admin/categories", "AdminCategory");
    row("/admin/categories/create", "CreateCategory");
    row("/admin/categories/poetry", "EditCategory", "poetry");
    row("/admin/authors", "AdminAuthor");
    row("/admin/authors/create", "CreateAuthor");
    row("/admin/authors/tolkien", "EditAuthor", "tolkien");
    row("/admin/publishers", "AdminPublisher");
    row("/admin/publishers/create", "CreatePublisher");
    row("/admin/publishers/penguin", "EditPublisher", "penguin");
    row("/admin/users", "AdminUser");
    row("/admin/users/create", "CreateUser");
    // Digits alone do not make a key: the user route passes "12" on as text, and decimalKey stays
    // empty.
    row("/admin/users/12", "EditUser", "12");
    row("/admin/lends", "AdminLend");
    row("/admin/lends/create", "CreateLend");
    // The lend route reads its segment as a number too, so "42" arrives both as the parameter and
    // as the key 42.
    row("/admin/lends/42", "EditLend", "42", 42);
    // A slash at the end makes no difference to the match.
    row("/admin/books/", "AdminBook");
    // A lend's segment has to be a plain decimal number. "4x" and "-1" do not fall back to a text
    // parameter but match no route.
    row("/admin/lends/4x", "NotFound");
    row("/admin/lends/-1", "NotFound");
    // The beginning of longer routes is not a route in itself, and neither is a known path with
    // one segment too many.
    row("/book", "NotFound");
    row("/auth", "NotFound");
    row("/admin/books/dune/extra", "NotFound");
    row("/nowhere", "NotFound");
}

void TestAppFrame::pathsResolveToTheirScreens()
{
    QFETCH(QString, path);
    QFETCH(QString, screen);
    QFETCH(QString, parameter);
    QFETCH(qint64, decimalKey);

    Frame frame = makeFrame();
    // The route table is asked directly first, so a wrong match can be told from a router that
    // shows the wrong screen for a right one.
    const RouteMatch match = frame.router().routes().match(path);
    QCOMPARE(match.name, screen);
    // For NotFound the value is compared with itself, so whatever parameter such a match carries
    // is accepted.
    QCOMPARE(match.parameter, screen == QLatin1String("NotFound") ? match.parameter : parameter);
    // The -1 of the data table becomes an empty optional: "/admin/lends/42" must give 42, and
    // "/admin/users/12" must give nothing.
    QCOMPARE(match.decimalKey, decimalKey < 0 ? std::nullopt : std::optional<qint64>(decimalKey));

    // The router shows that screen.
    frame.router().open(path);
    QWidget* shown = shownScreen(frame.router());
    // The administration area's own path shows its first list inside the shell.
    QCOMPARE(shown->objectName(), screen == QLatin1String("MainDashboard") ? QStringLiteral("AdminBook") : screen);
}

void TestAppFrame::unknownPathShowsNotFoundWithAWayHome()
{
    Frame frame = makeFrame();
    frame.router().open(QStringLiteral("/no/such/page"));
    QWidget* page = frame.router().currentScreen();
    QCOMPARE(page->objectName(), QStringLiteral("NotFound"));
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("homeButton")), Qt::LeftButton);
    // The history was "/" and the unknown path; the button must leave only "/", so that going back
    // cannot return to the page that was not found.
    QTRY_COMPARE(frame.router().history(), QStringList{"/"});
}

void TestAppFrame::accountMenuFollowsTheStoredUser_data()
{
    QTest::addColumn<OptionalUser>("stored");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("entries");

    const QStringList reader{"Lend List", "Logout"};
    QTest::newRow("visitor") << OptionalUser() << "Account" << QStringList{"Sign In", "Register"};
    // Names as they were written, never re-cased.
    QTest::newRow("a real name") << OptionalUser(user("Anne-Marie McDonald", "member")) << "Anne-Marie McDonald"
                                 << reader;
    // An empty name gives an empty label; "Account" is for visitors only.
    QTest::newRow("empty name") << OptionalUser(user("", "member")) << "" << reader;
    QTest::newRow("no role") << OptionalUser(user("alice", std::nullopt)) << "alice" << reader;
    // The role is compared with its case, so "Admin" gets a reader's entries. In the next row it
    // is the role "admin" that brings the Dashboard entry, while the name "ADMIN" is only shown.
    QTest::newRow("role named Admin is not admin") << OptionalUser(user("bob", "Admin")) << "bob" << reader;
    QTest::newRow("admin") << OptionalUser(user("ADMIN", "admin")) << "ADMIN"
                           << QStringList{"Dashboard", "Lend List", "Logout"};
}

void TestAppFrame::accountMenuFollowsTheStoredUser()
{
    QFETCH(OptionalUser, stored);
    QFETCH(QString, label);
    QFETCH(QStringList, entries);

    Frame frame = makeFrame(stored);
    QMenu* menu = openAccountMenu(frame.router());
    QVERIFY(menu);
    QVERIFY(menu->isVisible());
    QCOMPARE(menuEntries(menu), entries);
    // Measured on the open menu, since an action's geometry is known only once the menu has been
    // laid out.
    QCOMPARE(menu->actionGeometry(menu->actions().first()).height(), RightSide::menuEntryHeight);
    auto* shownLabel = titleBarRight(frame.router())->accountButton()->findChild<QLabel*>();
    QCOMPARE(shownLabel->text(), label);
}

void TestAppFrame::accountNameIsShownAsWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QSize>("window");
    // Whether the label is expected to be shortened; the label column holds the full text in
    // either case.
    QTest::addColumn<bool>("cut");
    QTest::newRow("markup") << "<h1>big</h1>"
                            << "<h1>big</h1>" << QSize(1280, 800) << false;
    QTest::newRow("long, with markup, on the smallest window")
        << "<b>ann</b> of the very long family name"
        << "<b>ann</b> of the very long family name" << QSize(740, 480) << true;
    // A wider window gives the name the room it has.
    QTest::newRow("a reader's name at 1920") << "Silverbrook Reader"
                                             << "Silverbrook Reader" << QSize(1920, 1080) << false;
    QTest::newRow("a reader's name at 1280") << "Silverbrook Reader"
                                             << "Silverbrook Reader" << QSize(1280, 800) << false;
}

void TestAppFrame::accountNameIsShownAsWritten()
{
    QFETCH(QString, name);
    QFETCH(QString, label);
    QFETCH(QSize, window);
    QFETCH(bool, cut);
    Frame frame = makeFrame(user(name, "member"), window);
    RightSide* right = titleBarRight(frame.router());
    QTRY_VERIFY(right->userLoaded());
    auto* shown = right->accountButton()->findChild<QLabel*>(QStringLiteral("accountLabel"));
    // Uses the label's own font. A name taken as a heading would be set larger and stand higher
    // than one line of this font plus 2 pixels.
    const QFontMetrics metrics(shown->font());
    // One line of the text itself, not a heading made of it.
    QVERIFY(shown->sizeHint().height() <= metrics.height() + 2);
    if (!cut) {
        QCOMPARE(shown->text(), label);
        // The text alone could be right while the label has too little room for it, so the width
        // it asks for is checked as well.
        QVERIFY(shown->sizeHint().width() >= metrics.horizontalAdvance(label));
        // The tooltip exists to give a shortened name in full, so a name that fits has none.
        QVERIFY(right->accountButton()->toolTip().isEmpty());
        return;
    }
    // A shortened name ends in the single ellipsis character, U+2026, not in three dots.
    QVERIFY(shown->text().endsWith(QChar(0x2026)));
    // Reading the tooltip as HTML must give back the name with its tags as plain characters. If
    // "<b>ann</b>" had been put there unescaped, it would come back as "ann" and the comparison
    // would fail.
    QCOMPARE(QTextDocumentFragment::fromHtml(right->accountButton()->toolTip()).toPlainText(), label);
}

void TestAppFrame::accountMenuEntriesMove_data()
{
    QTest::addColumn<OptionalUser>("stored");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("history");  // starting from ["/", "/category"]

    // The sign-in path takes the place of "/category", so Back does not lead to the page left
    // behind. "Lend List" below is different and is stacked on top, giving three entries.
    QTest::newRow("Sign In") << OptionalUser() << "Sign In" << QStringList{"/", "/auth/login"};
    QTest::newRow("Register") << OptionalUser() << "Register" << QStringList{"/", "/auth/register"};
    // The entry is named Dashboard, but the route it leads to is the books list.
    QTest::newRow("Dashboard") << OptionalUser(user("root", "admin")) << "Dashboard"
                               << QStringList{"/", "/admin/books"};
    QTest::newRow("Lend List") << OptionalUser(user("ann", "member")) << "Lend List"
                               << QStringList{"/", "/category", "/lend"};
    QTest::newRow("Logout") << OptionalUser(user("ann", "member")) << "Logout" << QStringList{"/", "/auth/login"};
}

void TestAppFrame::accountMenuEntriesMove()
{
    QFETCH(OptionalUser, stored);
    QFETCH(QString, entry);
    QFETCH(QStringList, history);

    Frame frame = makeFrame(stored);
    // Comes before the menu is opened, because the move brings another screen with a title bar and
    // a menu of its own.
    frame.router().open(QStringLiteral("/category"));
    QMenu* menu = openAccountMenu(frame.router());
    QVERIFY(menu);
    QAction* action = menuAction(menu, entry);
    QVERIFY2(action, qPrintable(menuEntries(menu).join(QLatin1Char(','))));
    // Triggering the action skips the pointer, which is tested elsewhere. The history is compared
    // without a retry, so the move must be made within this call.
    action->trigger();
    QCOMPARE(frame.router().history(), history);
    // Checked for each entry, so a plain move that also signed the user out would be caught.
    QCOMPARE(frame.session->logoutsStarted, entry == QLatin1String("Logout") ? 1 : 0);
}

void TestAppFrame::logoutShowsSignInBeforeTheRequestEnds()
{
    Frame frame = makeFrame(user("ann", "member"));
    QMenu* menu = openAccountMenu(frame.router());
    QVERIFY(menu);
    menuAction(menu, QStringLiteral("Logout"))->trigger();

    QCOMPARE(frame.session->logoutsStarted, 1);
    // The session holds the sign-out open until finishLogout(), so the sign-in screen is seen with
    // the request certainly unfinished, without any timing.
    QCOMPARE(frame.session->logoutsFinished, 0);
    QCOMPARE(frame.router().currentScreen()->objectName(), QStringLiteral("LoginPage"));
    QVERIFY(frame.router().currentScreen()->isVisible());

    frame.session->finishLogout();
    QTRY_COMPARE(frame.session->logoutsFinished, 1);
    // The end of the request must not move the route a second time.
    QCOMPARE(frame.router().currentPath(), QStringLiteral("/auth/login"));
}

void TestAppFrame::logoutSignsOutThroughTheSharedHolder()
{
    // Declared before the window, so it is destroyed after it and is there for as long as the
    // window may send requests.
    FakeServer server;
    // Replies are used in the order they are queued: this empty page answers the lend list, and
    // the next one answers the sign-out.
    server.enqueue(
        ScriptedReply::json(200, R"({"data":{"current_page":1,"total_page":1,"total_records":0,"data":[]}})"));
    server.enqueue([] {
        ScriptedReply slow = ScriptedReply::json(200, R"({"message":"Logged out"})");
        // Long enough for the checks after the click to run while the request is still open; an
        // instant reply could already have ended the loading state.
        slow.delayMs = 1500;
        return slow;
    }());
    // Token and user are both stored before the window is built, so it starts signed in. Their
    // removal is checked at the end.
    awaitTask(SharedKeyValue().setToken(QStringLiteral("secret-token")));
    awaitTask(SharedKeyValue().setUser(user("ann", "user")));
    const ServiceSettings settings = server.settings();
    // The lend list's title bar carries the same account menu; its one page request is
    // answered first and left out of the count below.
    MyApp app(settings, nullptr, QStringLiteral("/lend"));
    app.resize(1280, 800);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    QTRY_COMPARE(server.requestCount(), 1);
    // The page request has reached the server by now, so from here the count covers the sign-out
    // alone and must be exactly 1.
    server.clearRequests();

    QMenu* menu = openAccountMenu(app.router());
    QVERIFY(menu);
    menuAction(menu, QStringLiteral("Logout"))->trigger();

    // The sign-in screen is there while the sign-out request still runs.
    QCOMPARE(app.router().history(), QStringList{"/auth/login"});
    // This is the holder the whole window shares. Its state shows that the menu signs out through
    // it: loading while the reply is delayed, then success.
    auto& authentication = app.holders().get<AuthenticationCubit>();
    QVERIFY(std::holds_alternative<AuthenticationLoadDialog>(authentication.state()));

    QTRY_VERIFY(std::holds_alternative<AuthenticationSuccess>(authentication.state()));
    QCOMPARE(server.requestCount(), 1);
    QCOMPARE(server.lastRequest().path, QByteArray("/api/auth/logout"));
    // Checked only after success, since the store is sure to be cleared only once the sign-out has
    // ended.
    QCOMPARE(awaitTask(SharedKeyValue().getUser()), std::nullopt);
    QCOMPARE(awaitTask(SharedKeyValue().getToken()), std::nullopt);
}

void TestAppFrame::backButtonOnlyWhenHistoryCanGoBack()
{
    Frame frame = makeFrame(user("ann", "member"));
    Router& router = frame.router();
    // Kept so that going back can be shown to return to this very screen and not to a new one of
    // the same kind.
    QWidget* home = router.currentScreen();
    QVERIFY(!home->findChild<LeftSide*>()->backButton()->isVisible());

    menuAction(openAccountMenu(router), QStringLiteral("Lend List"))->trigger();
    QCOMPARE(router.currentPath(), QStringLiteral("/lend"));
    // Looked up after the move, because each screen has its own back button and the one on the
    // home screen stays hidden.
    BackButton* back = router.currentScreen()->findChild<LeftSide*>()->backButton();
    QVERIFY(back->isVisible());

    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(router.currentScreen(), home);
    QVERIFY(!home->findChild<LeftSide*>()->backButton()->isVisible());
}

void TestAppFrame::adminHeaderOffersDrawerOnlyOnMobile_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("drawerButton");
    QTest::newRow("767") << 767 << true;
    QTest::newRow("768") << 768 << false;
    QTest::newRow("1280") << 1280 << false;
}

void TestAppFrame::adminHeaderOffersDrawerOnlyOnMobile()
{
    QFETCH(int, width);
    QFETCH(bool, drawerButton);
    Frame frame = makeFrame(std::nullopt, {width, 700});
    // The limit lies between 767 and 768, so a window even one pixel off would test the other
    // case.
    QCOMPARE(frame.app->width(), width);
    frame.router().replaceWith(QStringLiteral("/admin/dashboard"));
    auto* header = frame.router().currentInnerScreen()->findChild<AdminAppbar*>();
    QVERIFY(header->isVisible());
    QCOMPARE(header->drawerButton()->isVisible(), drawerButton);
}

void TestAppFrame::accountMenuHighlightsTheActiveEntry_data()
{
    QTest::addColumn<QString>("by");
    QTest::newRow("arrow key") << "key";
    QTest::newRow("pointer") << "pointer";
}

void TestAppFrame::accountMenuHighlightsTheActiveEntry()
{
    QFETCH(QString, by);
    // A member's menu has exactly two entries: one to make active and one to compare it with.
    Frame frame = makeFrame(user("ann", "member"));
    QMenu* menu = openAccountMenu(frame.router());
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    const QList<QAction*> entries = menu->actions();
    QCOMPARE(entries.size(), 2);
    // Down on a menu just opened with the mouse must reach the first entry, the same one the
    // pointer is moved to, so both rows share the checks below.
    if (by == QLatin1String("key"))
        QTest::keyClick(menu, Qt::Key_Down);
    else
        QTest::mouseMove(menu, menu->actionGeometry(entries[0]).center());
    QTRY_COMPARE(menu->activeAction(), entries[0]);

    const QImage shot = menu->grab().toImage();
    auto background = [&](QAction* entry) {
        const QRect r = menu->actionGeometry(entry);
        // Sampled 4 pixels in from the entry's corner, where the background shows and not the
        // text.
        return QColor(shot.pixel(r.left() + 4, r.top() + 4));
    };
    QCOMPARE(background(entries[0]), Theme::color::of(Theme::color::menuEntryHighlight));
    // The other entry must keep the plain background, which rules out a highlight painted over the
    // whole menu.
    QCOMPARE(background(entries[1]), Theme::color::of(Theme::color::menuBackground));
}

void TestAppFrame::accountButtonOpensFromTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    // Qt reports the main key as Key_Return and the keypad's as Key_Enter, so each needs a row.
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void TestAppFrame::accountButtonOpensFromTheKeyboard()
{
    QFETCH(int, key);
    Frame frame = makeFrame(user("ann", "member"));
    RightSide* right = titleBarRight(frame.router());
    QTRY_VERIFY(right->userLoaded());
    right->accountButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(right->accountButton(), Qt::Key(key));
    // The menu may not exist yet right after the key press, so the pointer is tested before its
    // visibility on each try.
    QTRY_VERIFY(right->accountMenu() && right->accountMenu()->isVisible());
    // The arrow keys and Enter go on from there.
    QCOMPARE(right->accountMenu()->activeAction(), right->accountMenu()->actions().constFirst());
}

void TestAppFrame::accountButtonFocusRingSurroundsIt()
{
    Frame frame = makeFrame(user("ann", "member"));
    frame.app->activateWindow();
    // A widget has the focus only in an active window, so without this the ring would never be
    // drawn.
    QVERIFY(QTest::qWaitForWindowActive(frame.app.get()));
    RightSide* right = titleBarRight(frame.router());
    QPushButton* button = right->accountButton();
    button->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(button->hasFocus());
    // A button reaching beyond its parent would have its ring cut off on screen, though grab()
    // below would still paint it whole.
    QVERIFY(right->rect().contains(button->geometry()));

    const QImage shot = button->grab().toImage();
    const QColor ring = Theme::color::of(Theme::color::accent);
    const int midX = button->width() / 2;
    const int midY = button->height() / 2;
    // The middle of each side is sampled, away from any rounded corners. Pixels count from 0, so a
    // button 100 wide has its right edge at 99.
    for (const QPoint edge :
        {QPoint(0, midY), QPoint(button->width() - 1, midY), QPoint(midX, 0), QPoint(midX, button->height() - 1)})
        QVERIFY2(QColor(shot.pixel(edge)) == ring,
            qPrintable(QStringLiteral("%1,%2 is %3").arg(edge.x()).arg(edge.y()).arg(QColor(shot.pixel(edge)).name())));
}

// A title bar's link ("Home") shows the accent ring while the keyboard is on it, and
// looks as it did before once the keyboard has gone elsewhere.
void TestAppFrame::aBarLinkLooksFocusedOnlyWhileItHasTheKeyboard()
{
    Frame frame = makeFrame(user("ann", "member"));
    frame.app->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame.app.get()));
    QPushButton* home = nullptr;
    for (auto* button : frame.router().currentScreen()->findChild<LeftSide*>()->findChildren<QPushButton*>())
        if (button->text() == QLatin1String("Home"))
            home = button;
    QVERIFY(home);
    // Taken before the link gets the focus; the last line compares against it.
    const QImage idle = home->grab().toImage();
    home->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(home->hasFocus());
    const QImage focused = home->grab().toImage();
    const QColor ring = Theme::color::of(Theme::color::accent);
    const int midX = home->width() / 2;
    const int midY = home->height() / 2;
    // Three sides are sampled here; the bottom one is not part of this check.
    for (const QPoint edge : {QPoint(0, midY), QPoint(home->width() - 1, midY), QPoint(midX, 0)})
        QVERIFY2(focused.pixelColor(edge) == ring,
            qPrintable(QStringLiteral("%1,%2 is %3").arg(edge.x()).arg(edge.y()).arg(focused.pixelColor(edge).name())));
    // The focus moves on to another widget, as it would with Tab, instead of merely being cleared.
    titleBarRight(frame.router())->accountButton()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!home->hasFocus());
    // Compares whole images, so even a single pixel left over from the ring fails.
    QCOMPARE(home->grab().toImage(), idle);
}

void TestAppFrame::titleBarsFitTheSmallestWindow_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<OptionalUser>("stored");
    // Far longer than the bar has room for, and an administrator, so the same user can open both
    // the reader's and the administration's screens.
    const OptionalUser longName
        = user(QStringLiteral("maximiliana-alexandrina von hohenzollern-sigmaringen"), QStringLiteral("admin"));
    QTest::newRow("reader screen, visitor") << "/category" << OptionalUser();
    QTest::newRow("reader screen, long name") << "/category" << longName;
    QTest::newRow("administration, long name") << "/admin/dashboard" << longName;
    QTest::newRow("sign-in, long name") << "/auth/login" << longName;
}

// Made as small as it can be, the window still shows every piece of its title bars
// whole and apart: logo, links, back button, account button, window buttons.
void TestAppFrame::titleBarsFitTheSmallestWindow()
{
    QFETCH(QString, path);
    QFETCH(OptionalUser, stored);
    Frame frame = makeFrame(stored, {1, 1});
    frame.router().open(path);  // over "/", so the back buttons show too
    // The pieces are still moving during the animations, and their positions would be measured
    // halfway.
    QTest::qWait(350);  // entrance animations
    MyApp& app = *frame.app;
    QCOMPARE(app.size(), app.minimumSize());
    // The window system is told the same minimum.
    QCOMPARE(app.windowHandle()->minimumSize(), app.minimumSize());
    RightSide* right = titleBarRight(frame.router());
    QTRY_VERIFY(right->userLoaded());
    // The loaded name changes what the label asks for. Delivering the waiting layout requests now
    // makes sure the measurements below see the final arrangement.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    QList<QWidget*> pieces{
        static_cast<QWidget*>(right->accountButton()), static_cast<QWidget*>(right->windowButtons())};
    // A screen can hold more than one left side, so the pieces of all of them go into one list.
    // Only direct children count, as a label inside a button would overlap its own button, and the
    // drag area is empty space.
    for (LeftSide* left : frame.router().currentScreen()->findChildren<LeftSide*>())
        for (QWidget* child : left->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!qobject_cast<DragArea*>(child) && child->isVisible())
                pieces.append(child);
    QVERIFY(pieces.size() >= 2);
    for (int i = 0; i < pieces.size(); ++i) {
        QWidget* piece = pieces[i];
        const QString name = piece->metaObject()->className() + QStringLiteral(" ") + piece->objectName();
        // The visible region is clipped by the parents, so it equals the full rectangle only when
        // nothing of the piece is cut off.
        QVERIFY2(
            piece->visibleRegion().boundingRect() == piece->rect(), qPrintable(name + QStringLiteral(" is cut off")));
        // The pieces have different parents, so their positions are brought into window
        // coordinates before they are compared.
        const QRect inWindow(piece->mapTo(&app, QPoint(0, 0)), piece->size());
        // Comparing only with earlier pieces tests each pair once: piece 2 meets 0 and 1. Pieces
        // that merely touch pass, since a rectangle over columns 0 to 9 does not intersect one
        // that starts at 10.
        for (int j = 0; j < i; ++j) {
            const QRect other(pieces[j]->mapTo(&app, QPoint(0, 0)), pieces[j]->size());
            QVERIFY2(!inWindow.intersects(other),
                qPrintable(name + QStringLiteral(" overlaps ") + pieces[j]->metaObject()->className()));
        }
    }
    auto* label = right->findChild<QLabel*>(QStringLiteral("accountLabel"));
    // A long name may be shortened, but the text the label then holds has to fit in it whole.
    QVERIFY(label->width() >= label->sizeHint().width());
}

// Creates the QApplication and runs the slots in the order they are declared, with each _data slot
// filling the rows for the test of the same name.
QTEST_MAIN(TestAppFrame)
#include "tst_app_frame.moc"
