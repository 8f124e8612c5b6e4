// The sign-in, registration and password-reset screens in the real window,
// against the scriptable fake service.
#include "app/my_app.h"
#include "app_under_test.h"
#include "core/form/custom_form_control.h"
#include "cubit/holder_scope.h"
#include "database/memory_secret_backend.h"
#include "database/shared_key_value.h"
#include "fake_server.h"
#include "routes/router.h"
#include "screen_test.h"
#include "session_fixture.h"
#include "task_helpers.h"
#include "ui/context/app_context.h"
#include "ui/pages/auth/auth_screen.h"
#include "ui/pages/auth/forgot_page.h"
#include "ui/pages/auth/login_page.h"
#include "ui/pages/auth/register_page.h"
#include "ui/widgets/custom_field/custom_text_field.h"
#include "ui/widgets/snackbar/awesome_snackbar_content.h"
#include "ui/widgets/support/busy_overlay.h"
#include "ui/widgets/titlebar/right_side.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>

using uitest::cardTexts;

namespace {

// The two accounts differ in role name, and the sign-in test pairs "admin" with landing on /admin
// and "user" with landing on /. The tests for the busy cover, the title bar and the busy layers
// reuse the reader's reply.
const QByteArray adminSignIn
    = R"({"data":{"user":{"id":1,"name":"Root","email":"root@x.io","role":{"id":1,"name":"admin"}},"token":"t1"}})";
const QByteArray readerSignIn
    = R"({"data":{"user":{"id":2,"name":"Ann","email":"ann@x.io","role":{"id":2,"name":"user"}},"token":"t2"}})";

// Searches the whole widget tree under the screen and matches on the name of the form control, not
// on a label or object name. Returns null when nothing matches. Callers other than type()
// dereference the result directly, so they must pass a name that exists on that screen.
CustomTextField* field(QWidget* screen, const QString& controlName)
{
    for (auto* f : screen->findChildren<CustomTextField*>())
        if (f->control()->name() == controlName)
            return f;
    return nullptr;
}

// Sends key events to the editor, so the text takes the same path as a user's typing instead of
// being set on the control. Keys are added to what the field already holds. A failing QVERIFY2
// leaves just this helper, and the calling test goes on with its next statement.
void type(QWidget* screen, const QString& controlName, const QString& text)
{
    CustomTextField* f = field(screen, controlName);
    QVERIFY2(f, qPrintable(controlName));
    QTest::keyClicks(f->editor(), text);
}

// Fills the registration form for Ann and sends it; the service accepts it.
void registerAnnWith(FakeServer& server, RegisterPage* reg)
{
    type(reg, "name", QStringLiteral("Ann"));
    type(reg, "email", QStringLiteral("ann@x.io"));
    type(reg, "password", QStringLiteral("password1"));
    type(reg, "password_confirmation", QStringLiteral("password1"));
    type(reg, "address", QStringLiteral("Elm 1"));
    // The reply is queued before the click, so it is already there when the request arrives.
    server.enqueue(ScriptedReply::json(201, R"({"data":null})"));
    QTest::mouseClick(reg->registerButton(), Qt::LeftButton);
}

}  // namespace

// Each test builds its own application window through openAt or openWith and talks to it by
// widgets, router and holders. The inherited server plays the service: replies are queued before
// the action that asks for them, and the recorded requests are read afterwards.
class AuthScreensTest : public uitest::ScreenTest {
    Q_OBJECT

    void openAt(const QString& path) { openWith(server->settings(), path); }

    // Takes the settings separately so that a test can point the application at another address or
    // shorten a timeout, while openAt uses the server's own. Anything the application should find
    // at start, such as a stored token, must be in place before this call.
    void openWith(const ServiceSettings& s, const QString& path)
    {
        // Replaces the application held so far, so pointers to screens of an earlier window do not
        // survive this call.
        app = std::make_unique<MyApp>(s, nullptr, path);
        app->resize(1280, 800);
        app->show();
        // Visibility, focus and geometry checks need a window that is really shown, so the tests
        // begin once it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    }

    void registerAnn(RegisterPage* reg) { registerAnnWith(*server, reg); }

    // Gives null when the current screen is of another type, which makes it usable as a wait
    // condition: page<LoginPage>() != nullptr means the sign-in screen has arrived. The pointer is
    // borrowed from the router and should be fetched again after a navigation.
    template <class Page> Page* page() const { return qobject_cast<Page*>(app->router().currentScreen()); }

private Q_SLOTS:
    void emptySignInShowsBothMessagesAndSendsNothing()
    {
        openAt(QStringLiteral("/auth/login"));
        LoginPage* login = page<LoginPage>();
        QVERIFY(login);
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        // Compared directly after the click, without a wait: validation has to finish within the
        // click itself.
        QCOMPARE(field(login, "email")->message(), QStringLiteral("Email cannot be empty"));
        QCOMPARE(field(login, "password")->message(), QStringLiteral("Password cannot be empty"));
        // Turns the event loop for a moment, so a request sent by mistake would reach the server
        // and be counted. Without the pause the zero could be read too early.
        QTest::qWait(50);
        QCOMPARE(server->requestCount(), 0);
    }

    void signInLandsByRole_data()
    {
        // The reply stays a byte array because it is sent as the raw body. The landing path is
        // written as a plain literal, which QtTest stores as a QString, so the column and the
        // QFETCH must both use that type.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("landing");
        QTest::newRow("administrator") << adminSignIn << "/admin";
        QTest::newRow("reader") << readerSignIn << "/";
    }

    void signInLandsByRole()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, landing);
        openAt(QStringLiteral("/auth/login"));
        LoginPage* login = page<LoginPage>();
        server->enqueue(ScriptedReply::json(200, reply));
        type(login, "email", QStringLiteral("someone@x.io"));
        type(login, "password", QStringLiteral("password1"));
        // Submits with the Return key from the password field, so this test covers the keyboard
        // route while others press the button.
        QTest::keyClick(field(login, "password")->editor(), Qt::Key_Return);
        QTRY_COMPARE(app->router().currentPath(), landing);
        // The landing screen may ask for its own data after the sign-in request.
        QCOMPARE(server->requests().front().body, QByteArray(R"({"email":"someone@x.io","password":"password1"})"));
        // Joins the texts of the cards and looks for a fragment, so the title or a further card
        // does not matter here.
        QTRY_VERIFY(cardTexts(app.get()).join("\n").contains(QStringLiteral("You have successfully logged in")));
    }

    // Only a refused sign-in speaks of the credentials; every other failure shows
    // its own message, so nobody hunts for a password typo while the service is down.
    void signInFailureShowsItsCause_data()
    {
        // The service column is a keyword that the test turns into an address and a scripted
        // reply. The card column is the complete expected text, title and message parted by a bar.
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("card");
        QTest::newRow("refused") << "401"
                                 << "Wrong Credentials | Incorrect email or password";
        QTest::newRow("unreachable") << "down"
                                     << "Oh No! | Connection refused";
        // The 300ms in the expected text is the receive timeout set in the test body, so the two
        // must be changed together.
        QTest::newRow("reply stalled") << "silent"
                                       << "Oh No! | Receiving data timeout[300ms]";
        QTest::newRow("service error") << "500"
                                       << "Oh No! | Database is locked";
    }

    void signInFailureShowsItsCause()
    {
        QFETCH(QString, service);
        QFETCH(QString, card);
        // Starts from default settings, not from the server's own, so everything except the base
        // address and the receive timeout keeps its default in this test.
        ServiceSettings s;
        // The "down" row aims at port 1 of the local machine, where no listener is expected, so
        // the connection is refused at once. No reply is queued for that row.
        s.baseUrl
            = service == QLatin1String("down") ? QUrl(QStringLiteral("http://127.0.0.1:1/api/")) : server->apiRoot();
        s.receiveTimeout = std::chrono::milliseconds(300);
        if (service == QLatin1String("401"))
            server->enqueue(ScriptedReply::json(401, R"({"meta":{"message":"Unauthorized"}})"));
        if (service == QLatin1String("silent"))
            server->enqueue(ScriptedReply::silent());
        if (service == QLatin1String("500"))
            server->enqueue(ScriptedReply::json(500, R"({"meta":{"message":"Database is locked"}})"));
        openWith(s, QStringLiteral("/auth/login"));
        LoginPage* login = page<LoginPage>();
        type(login, "email", QStringLiteral("ann@x.io"));
        type(login, "password", QStringLiteral("password1"));
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        // Compares the whole list, so a second card beside the expected one fails the test as
        // well.
        QTRY_COMPARE(cardTexts(app.get()), QStringList{card});
        QCOMPARE(app->router().currentPath(), QStringLiteral("/auth/login"));
        // A failed attempt must leave the typed address in the form, so the user can try again
        // without retyping it.
        QCOMPARE(field(login, "email")->control()->text(), QStringLiteral("ann@x.io"));
    }

    void busyCoverFollowsTheAccountHolder()
    {
        openAt(QStringLiteral("/auth/login"));
        LoginPage* login = page<LoginPage>();
        QVERIFY(!login->busyCover()->isVisible());
        ScriptedReply slow = ScriptedReply::json(200, readerSignIn);
        // Holds the reply back for 400 ms, so the request is still pending when the cover is
        // checked.
        slow.delayMs = 400;
        server->enqueue(slow);
        type(login, "email", QStringLiteral("ann@x.io"));
        type(login, "password", QStringLiteral("password1"));
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        // Checked without waiting: the cover has to be up as soon as the click returns, before the
        // reply can be handled.
        QVERIFY(login->busyCover()->isVisible());
        QTRY_COMPARE(app->router().currentPath(), QStringLiteral("/"));
    }

    // A library that does not answer holds the form only a few seconds: then "Cancel"
    // gives up the wait, and the card says the account may have been made.
    void aStalledServiceCanBeGivenUpFromTheBusyCover()
    {
        openAt(QStringLiteral("/auth/register"));
        auto* reg = page<RegisterPage>();
        QVERIFY(reg);
        // The form is filled here step by step because registerAnnWith would also queue an
        // accepting reply, and this test needs a service that stays silent.
        type(reg, "name", QStringLiteral("Ann"));
        type(reg, "email", QStringLiteral("ann@x.io"));
        type(reg, "password", QStringLiteral("password1"));
        type(reg, "password_confirmation", QStringLiteral("password1"));
        type(reg, "address", QStringLiteral("Elm 1"));
        server->enqueue(ScriptedReply::silent());
        QTest::mouseClick(reg->registerButton(), Qt::LeftButton);
        QVERIFY(reg->busyCover()->isVisible());
        // The cover comes first and the button later. Seeing it hidden here proves that the wait
        // below observes a real change.
        QVERIFY(!reg->stopWaitingButton()->isVisible());
        // The limit is given explicitly because the usual five seconds of the QTRY macros could
        // run out before the button appears.
        QTRY_VERIFY_WITH_TIMEOUT(reg->stopWaitingButton()->isVisible(), 6000);
        QTest::mouseClick(reg->stopWaitingButton(), Qt::LeftButton);
        QTRY_VERIFY(!reg->busyCover()->isVisible());
        const QStringList cards = cardTexts(app.get());
        // The count is checked before front() is used, since front() on an empty list is
        // undefined.
        QCOMPARE(cards.size(), 1);
        QVERIFY2(
            cards.front().startsWith(QStringLiteral("Oh No! | The library did not answer")), qPrintable(cards.front()));
        QCOMPARE(app->router().currentPath(), QStringLiteral("/auth/register"));
        QCOMPARE(field(reg, "email")->control()->text(), QStringLiteral("ann@x.io"));
        // The next wait offers the way out afresh, not at once.
        server->enqueue(ScriptedReply::silent());
        // The form still holds its values after the wait was given up, so a second click is enough
        // to send it again.
        QTest::mouseClick(reg->registerButton(), Qt::LeftButton);
        QVERIFY(reg->busyCover()->isVisible());
        QVERIFY(!reg->stopWaitingButton()->isVisible());
    }

    void sendOtpChecksOnlyTheEmail()
    {
        openAt(QStringLiteral("/auth/forgot"));
        ForgotPage* forgot = page<ForgotPage>();
        QVERIFY(forgot);
        type(forgot, "email", QStringLiteral("not-an-email"));
        QTest::mouseClick(forgot->sendOtpButton(), Qt::LeftButton);
        QCOMPARE(field(forgot, "email")->message(), QStringLiteral("Email is not valid"));
        QTest::qWait(50);
        QCOMPARE(server->requestCount(), 0);

        field(forgot, "email")->lineEdit()->clear();
        type(forgot, "email", QStringLiteral("ann@x.io"));
        server->enqueue(ScriptedReply::json(200, R"({"data":null})"));
        QTest::mouseClick(forgot->sendOtpButton(), Qt::LeftButton);
        QTRY_COMPARE(server->requestCount(), 1);
        QCOMPARE(server->lastRequest().path, QByteArray("/api/auth/forgot-password/send-otp"));
        // These three fields are still empty, yet asking for a code must not complain about them.
        // Their messages are read after the request has arrived, so validation is over by then.
        for (const char* quiet : {"otp", "password", "password_confirmation"})
            QCOMPARE(field(forgot, quiet)->message(), QString());
    }

    void differingConfirmationBlocksTheReset()
    {
        openAt(QStringLiteral("/auth/forgot"));
        ForgotPage* forgot = page<ForgotPage>();
        type(forgot, "email", QStringLiteral("ann@x.io"));
        type(forgot, "otp", QStringLiteral("123456"));
        type(forgot, "password", QStringLiteral("password1"));
        // Every field is filled and the two passwords differ in their last character alone, so the
        // mismatch is the one thing left to object to.
        type(forgot, "password_confirmation", QStringLiteral("password2"));
        QTest::mouseClick(forgot->resetButton(), Qt::LeftButton);
        QCOMPARE(field(forgot, "password_confirmation")->message(), QStringLiteral("Confirm password does not match"));
        QTest::qWait(50);
        QCOMPARE(server->requestCount(), 0);
    }

    void registrationCountsDownToTheSignInScreen()
    {
        openAt(QStringLiteral("/auth/register"));
        RegisterPage* reg = page<RegisterPage>();
        QVERIFY(reg);
        registerAnn(reg);
        QTRY_VERIFY(cardTexts(app.get()).join("\n").contains(
            QStringLiteral("You will be redirected to login page in 5 seconds")));
        // The body is compared byte for byte, key order included: the address comes before the
        // password here, although the form was filled in another order.
        QCOMPARE(server->lastRequest().body,
            QByteArray(
                R"({"name":"Ann","email":"ann@x.io","address":"Elm 1","password":"password1","password_confirmation":"password1"})"));
        // The countdown alone takes about five seconds, as long as the default limit of the QTRY
        // macros, so this wait is allowed nine.
        QTRY_VERIFY_WITH_TIMEOUT(page<LoginPage>() != nullptr, 9000);
        LoginPage* login = page<LoginPage>();
        // The sign-in form must start fresh: nothing carried over from the registration, and no
        // field marked as touched, which could bring up messages early.
        QVERIFY(field(login, "email")->control()->text().isEmpty());
        QVERIFY(!field(login, "email")->control()->touched());
    }

    void expiredSessionShowsSignInWithoutTheBusyOverlay()
    {
        // Stored before the window opens, so the application starts with a session that the
        // service will then refuse.
        awaitTask(SharedKeyValue().setToken(QStringLiteral("expired")));
        openAt(QStringLiteral("/"));
        BookCubit& books = app->holders().get<BookCubit>();
        books.setStatePaginate();
        // Shown by hand, so that its disappearance further down can be put down to the handling of
        // the ended session.
        app->busyOverlay().show();
        server->enqueue(ScriptedReply::json(401, R"({"meta":{"message":"Unauthenticated."}})"));
        awaitTask(books.fetch());
        // Both checks follow the awaited fetch directly: when it completes, the loading state and
        // the overlay must already be gone. The change of screen is given more time.
        QVERIFY(!books.current().isLoading());
        QVERIFY(!app->busyOverlay().isVisible());
        QTRY_COMPARE(app->router().currentPath(), QStringLiteral("/auth/login"));
        // The refused token must be removed from storage too, or the next start would use it
        // again.
        QVERIFY(!awaitTask(SharedKeyValue().getToken()));
    }

    void firstFieldHasTheFocus_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("first");
        QTest::newRow("sign-in") << "/auth/login"
                                 << "email";
        QTest::newRow("registration") << "/auth/register"
                                      << "name";
        QTest::newRow("password reset") << "/auth/forgot"
                                        << "email";
    }

    void firstFieldHasTheFocus()
    {
        QFETCH(QString, path);
        QFETCH(QString, first);
        openAt(path);
        QWidget* screen = app->router().currentScreen();
        // Focus can settle some time after the window is exposed, so the comparison is retried.
        QTRY_COMPARE(app->focusWidget(), field(screen, first)->editor());
        // The keys go to whatever widget has the focus, not to the field looked up by name. The
        // text arriving in the named control shows that a user can type at once.
        QTest::keyClicks(app->focusWidget(), QStringLiteral("typed"));
        QCOMPARE(field(screen, first)->control()->text(), QStringLiteral("typed"));
    }

    // On a small window every field and button of the card can be reached (the
    // card grows and the screen scrolls, nothing is cut off), and the messages that
    // a submit brings do not move the widgets under the pointer.
    void smallWindowCutsNothingOff_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("window");
        QTest::newRow("password reset, 700 x 600") << "/auth/forgot" << QSize(700, 600);
        QTest::newRow("password reset, 1280 x 600") << "/auth/forgot" << QSize(1280, 600);
        QTest::newRow("sign-in, 700 x 480") << "/auth/login" << QSize(700, 480);
        QTest::newRow("registration, 700 x 600") << "/auth/register" << QSize(700, 600);
        QTest::newRow("registration, 1280 x 600") << "/auth/register" << QSize(1280, 600);
    }

    void smallWindowCutsNothingOff()
    {
        QFETCH(QString, path);
        QFETCH(QSize, window);
        openAt(path);
        app->resize(window);
        auto* screen = qobject_cast<AuthScreen*>(app->router().currentScreen());
        QVERIFY(screen);
        // expandedTo takes the larger value of each dimension. If the minimum height were 500, a
        // requested 700 x 480 would be expected as 700 x 500. Waiting for this size ensures that
        // the measurements below see the resized layout.
        QTRY_COMPARE(screen->size(), window.expandedTo(app->minimumSize()));
        // Picks the button that validates the complete form. On the reset screen that is the reset
        // button, since asking for a code checks the email alone and would leave the other
        // messages out.
        QPushButton* submit = nullptr;
        if (auto* login = qobject_cast<LoginPage*>(screen))
            submit = login->signInButton();
        if (auto* reg = qobject_cast<RegisterPage*>(screen))
            submit = reg->registerButton();
        if (auto* forgot = qobject_cast<ForgotPage*>(screen))
            submit = forgot->resetButton();
        QVERIFY(submit);
        // Measured relative to the card, so scrolling the screen does not change the value; a
        // shift within the card does.
        const QPoint submitBefore = submit->mapTo(screen->card(), QPoint(0, 0));

        QTest::mouseClick(submit, Qt::LeftButton);  // an empty form: every field shows its message
        // Showing messages may post layout requests. They are delivered here so that the next
        // position is read after the new layout, not from the old one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(!field(screen, "email")->message().isEmpty());
        QCOMPARE(submit->mapTo(screen->card(), QPoint(0, 0)), submitBefore);

        const QRect card = screen->card()->rect();
        QList<QWidget*> parts;
        for (auto* f : screen->card()->findChildren<CustomTextField*>())
            parts.append(f);
        parts.append(submit);
        for (QWidget* part : parts) {
            // Both rectangles are in card coordinates: the card's own starts at (0, 0), and each
            // part is mapped into it. contains() then demands that the part lies inside
            // completely.
            const QRect inCard(part->mapTo(screen->card(), QPoint(0, 0)), part->size());
            QVERIFY2(card.contains(inCard),
                qPrintable(part->objectName() + QLatin1Char(' ') + QString::number(inCard.bottom())));
            // Scrolls with zero margins. Afterwards the visible region is empty if ancestors still
            // clip the part entirely, so a non-empty one proves that it can be reached.
            screen->scrollArea()->ensureWidgetVisible(part, 0, 0);
            QVERIFY2(!part->visibleRegion().isEmpty(), "cannot be scrolled into view");
        }
    }

    // The title bar on screen follows the session while it stays there: it never
    // shows a user who is no longer signed in, nor a visitor who just signed in.
    void titleBarFollowsTheSession_data()
    {
        // The label column holds the text expected after the change. The text before it follows
        // from whether the row starts with a session.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("label");
        QTest::newRow("signing in") << "sign in"
                                    << "Ann";
        QTest::newRow("signing out from the account menu") << "sign out"
                                                           << "Account";
        QTest::newRow("session ended by the service") << "session ended"
                                                      << "Account";
    }

    void titleBarFollowsTheSession()
    {
        QFETCH(QString, change);
        QFETCH(QString, label);
        // Describes the state before the change: "sign out" and "session ended" start with a
        // stored user, "sign in" starts as a visitor.
        const bool signedIn = change != QLatin1String("sign in");
        if (signedIn) {
            awaitTask(SharedKeyValue().setToken(QStringLiteral("t2")));
            awaitTask(SharedKeyValue().setUser(User::fromJson(
                Json::parse(R"({"id":2,"name":"Ann","email":"ann@x.io","role":{"id":2,"name":"user"}})"))));
        }
        // An ended session leads to the sign-in screen. Starting there keeps the same screen in
        // place, so the title bar has to update itself instead of being replaced by a new one.
        openAt(change == QLatin1String("session ended") ? QStringLiteral("/auth/login") : QStringLiteral("/"));
        // Looks the title bar up anew on each call, because signing out changes the screen and a
        // stored pointer would belong to the old one.
        auto bar = [this] { return app->router().currentScreen()->findChild<RightSide*>(); };
        auto shownLabel = [&bar] { return bar()->findChild<QLabel*>(QStringLiteral("accountLabel"))->text(); };
        // The stored user is loaded asynchronously. Reading the label earlier could find "Account"
        // even for a signed-in user.
        QTRY_VERIFY(bar()->userLoaded());
        // The home screen asks for its first page at once; that request is served
        // before the scripted replies below are queued.
        if (change != QLatin1String("session ended"))
            QTRY_VERIFY(server->requestCount() > 0);
        QCOMPARE(shownLabel(), signedIn ? QStringLiteral("Ann") : QStringLiteral("Account"));

        if (change == QLatin1String("sign in")) {
            server->enqueue(ScriptedReply::json(200, readerSignIn));
            // Calls the holder directly instead of using the sign-in form, so the home screen
            // stays in front while the session changes.
            awaitTask(app->holders().get<AuthenticationCubit>().login(
                QStringLiteral("ann@x.io"), QStringLiteral("password1")));
        } else if (change == QLatin1String("sign out")) {
            ScriptedReply slow = ScriptedReply::json(200, R"({"message":"Logged out"})");
            // The delay keeps the sign-out request pending, so the path check below shows that the
            // screen changes without waiting for the service.
            slow.delayMs = 300;
            server->enqueue(slow);
            QTest::mouseClick(bar()->accountButton(), Qt::LeftButton);
            QAction* logout = nullptr;
            for (QAction* action : bar()->accountMenu()->actions())
                if (action->text() == QLatin1String("Logout"))
                    logout = action;
            QVERIFY(logout);
            // Triggers the action itself, so the test does not depend on where the menu is drawn.
            logout->trigger();
            QCOMPARE(app->router().currentPath(), QStringLiteral("/auth/login"));
            QTRY_VERIFY(
                std::holds_alternative<AuthenticationSuccess>(app->holders().get<AuthenticationCubit>().state()));
        } else {
            BookCubit& books = app->holders().get<BookCubit>();
            books.setStatePaginate();
            server->enqueue(ScriptedReply::json(401, R"({"meta":{"message":"Unauthenticated."}})"));
            awaitTask(books.fetch());
            QCOMPARE(app->router().currentPath(), QStringLiteral("/auth/login"));
        }
        QTRY_COMPARE(shownLabel(), label);
    }

    // A busy layer stays the topmost layer, whatever is added under it later, and
    // nothing under it takes a click or a key.
    void busyLayerStaysOnTopAndSwallowsInput_data()
    {
        // The first column selects the layer, the second the parent of the late widget. The rows
        // cover a sibling of the window overlay as well as widgets nested deeper.
        QTest::addColumn<QString>("layer");
        QTest::addColumn<QString>("addedTo");
        QTest::newRow("window overlay, widget added to the screen") << "window"
                                                                    << "screen";
        QTest::newRow("window overlay, widget added to the window") << "window"
                                                                    << "window";
        QTest::newRow("account cover, widget added to the card") << "account"
                                                                 << "card";
    }

    void busyLayerStaysOnTopAndSwallowsInput()
    {
        QFETCH(QString, layer);
        QFETCH(QString, addedTo);
        openAt(QStringLiteral("/auth/login"));
        LoginPage* login = page<LoginPage>();
        // Typed before the layer goes up, since it must swallow keys afterwards. This text is the
        // reference for the final comparison.
        type(login, "email", QStringLiteral("ann@x.io"));
        QWidget* covering = nullptr;
        if (layer == QLatin1String("account")) {
            ScriptedReply slow = ScriptedReply::json(200, readerSignIn);
            slow.delayMs = 600;
            server->enqueue(slow);
            // The task is not awaited: the test needs the time in which the sign-in is still
            // running. The delay of 600 ms leaves room for the checks, and the form needs no
            // password because the holder is called directly.
            app->holders().get<AuthenticationCubit>().login(QStringLiteral("ann@x.io"), QStringLiteral("password1"));
            covering = login->busyCover();
        } else {
            app->busyOverlay().show();
            covering = &app->busyOverlay();
        }
        QVERIFY(covering->isVisible());

        QWidget* parent = app.get();
        if (addedTo == QLatin1String("screen"))
            parent = login;
        if (addedTo == QLatin1String("card"))
            parent = login->card();
        // Created after the layer is up. Qt puts a new child above its older siblings, so without
        // a countermeasure it would cover the layer. Its parent owns and deletes it.
        auto* late = new QPushButton(QStringLiteral("Late"), parent);
        late->move(30, 30);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        late->show();
        QSignalSpy clicks(late, &QPushButton::clicked);

        // childAt expects window coordinates, so the button's centre is mapped from the button
        // into the window.
        const QPoint centre = late->mapTo(app.get(), late->rect().center());
        QWidget* drawnThere = app->childAt(centre);
        // childAt returns the innermost widget at that point, which may be a part of the layer,
        // such as something drawn at its centre. Either the layer or a descendant is accepted.
        QVERIFY2(drawnThere == covering || covering->isAncestorOf(drawnThere), qPrintable(drawnThere->objectName()));
        // The click is addressed to the button itself, not to a point of the window, so input has
        // to be blocked as well as covered.
        QTest::mouseClick(late, Qt::LeftButton);
        QCOMPARE(clicks.count(), 0);
        QTest::keyClicks(field(login, "email")->editor(), QStringLiteral("zz"));
        QCOMPARE(field(login, "email")->control()->text(), QStringLiteral("ann@x.io"));

        // Takes the window overlay down for the rows that raised it. The wait below lets a running
        // sign-in finish, so the account row does not end with its request still open.
        app->busyOverlay().hide();
        QTRY_VERIFY(
            !std::holds_alternative<AuthenticationLoadDialog>(app->holders().get<AuthenticationCubit>().state()));
    }

    // The service ends the session while an account screen waits for it: only the
    // sign-in screen shows, without a card and without any busy layer.
    void endedSessionShowsOnlyTheSignInScreen_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("action");
        QTest::newRow("reset code") << "/auth/forgot"
                                    << "send code";
        QTest::newRow("password reset") << "/auth/forgot"
                                        << "reset";
        QTest::newRow("registration") << "/auth/register"
                                      << "register";
    }

    void endedSessionShowsOnlyTheSignInScreen()
    {
        QFETCH(QString, path);
        QFETCH(QString, action);
        // With a token in storage the application has a session to lose, so the 401 counts as its
        // end and not as a refused sign-in.
        awaitTask(SharedKeyValue().setToken(QStringLiteral("expired")));
        openAt(path);
        server->enqueue(ScriptedReply::json(401, R"({"meta":{"message":"Unauthenticated."}})"));
        if (action == QLatin1String("register")) {
            RegisterPage* reg = page<RegisterPage>();
            // Filled by hand because registerAnnWith would queue a second, accepting reply behind
            // the 401.
            type(reg, "name", QStringLiteral("Ann"));
            type(reg, "email", QStringLiteral("ann@x.io"));
            type(reg, "password", QStringLiteral("password1"));
            type(reg, "password_confirmation", QStringLiteral("password1"));
            type(reg, "address", QStringLiteral("Elm 1"));
            QTest::mouseClick(reg->registerButton(), Qt::LeftButton);
        } else {
            ForgotPage* forgot = page<ForgotPage>();
            type(forgot, "email", QStringLiteral("ann@x.io"));
            type(forgot, "otp", QStringLiteral("123456"));
            type(forgot, "password", QStringLiteral("password1"));
            // The confirmation matches here, so the form passes its own checks and the request
            // really goes out.
            type(forgot, "password_confirmation", QStringLiteral("password1"));
            QTest::mouseClick(
                action == QLatin1String("reset") ? forgot->resetButton() : forgot->sendOtpButton(), Qt::LeftButton);
        }
        QTRY_VERIFY(page<LoginPage>() != nullptr);
        QTRY_VERIFY(!page<LoginPage>()->busyCover()->isVisible());
        // The checks below expect nothing to be there, so late cards, overlays or further requests
        // get some time to show up first.
        QTest::qWait(200);
        QCOMPARE(cardTexts(app.get()), QStringList());
        QVERIFY(!app->busyOverlay().isVisible());
        // One request in total: the refused one. Ending the session must neither repeat it nor
        // send another.
        QCOMPARE(server->requestCount(), 1);
    }

    void leavingTheRegistrationScreenStopsTheCountdown()
    {
        openAt(QStringLiteral("/auth/register"));
        // A QPointer turns null when its object is destroyed, which lets the test observe the end
        // of the screen without touching freed memory.
        QPointer<RegisterPage> reg = page<RegisterPage>();
        registerAnn(reg);
        QTRY_VERIFY(reg->countdownRunning());
        QTest::mouseClick(reg->backButton(), Qt::LeftButton);
        QCOMPARE(app->router().currentPath(), QStringLiteral("/"));
        // The path changes within the click, but the old screen may be deleted later, so its end
        // is waited for.
        QTRY_VERIFY(reg.isNull());
        // Leaves time for another tick of a countdown that outlived its screen; the path must
        // still be the home screen afterwards.
        QTest::qWait(1500);
        QCOMPARE(app->router().currentPath(), QStringLiteral("/"));
    }
};

// Provides a main() with a QApplication, which the widgets need. The class with Q_OBJECT is
// defined in this source file, so the generated moc code has to be included below it.
QTEST_MAIN(AuthScreensTest)
#include "tst_auth_screens.moc"
