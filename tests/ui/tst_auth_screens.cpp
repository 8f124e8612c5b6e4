// The sign-in, registration and password-reset screens in the real window,
// against the scriptable fake service.
#include "app/app_context.h"
#include "app/busy_overlay.h"
#include "app/my_app.h"
#include "core/form/custom_form_control.h"
#include "cubit/holder_scope.h"
#include "database/memory_secret_backend.h"
#include "database/shared_key_value.h"
#include "fake_server.h"
#include "routes/router.h"
#include "session_fixture.h"
#include "task_helpers.h"
#include "ui/pages/auth/forgot_page.h"
#include "ui/pages/auth/login_page.h"
#include "ui/pages/auth/register_page.h"
#include "ui/widgets/custom_field/custom_text_field.h"
#include "ui/widgets/snackbar/awesome_snackbar_content.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>

namespace {

const QByteArray adminSignIn
    = R"({"data":{"user":{"id":1,"name":"Root","email":"root@x.io","role":{"id":1,"name":"admin"}},"token":"t1"}})";
const QByteArray readerSignIn
    = R"({"data":{"user":{"id":2,"name":"Ann","email":"ann@x.io","role":{"id":2,"name":"user"}},"token":"t2"}})";

CustomTextField* field(QWidget* screen, const QString& controlName)
{
    for (auto* f : screen->findChildren<CustomTextField*>())
        if (f->control()->name() == controlName)
            return f;
    return nullptr;
}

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
    server.enqueue(ScriptedReply::json(201, R"({"data":null})"));
    QTest::mouseClick(reg->registerButton(), Qt::LeftButton);
}

// The texts of the message cards on screen, newest last.
QStringList cardTexts(QWidget* window)
{
    QStringList texts;
    for (auto* card : window->findChildren<AwesomeSnackbarContent*>()) {
        if (!card->isVisible())
            continue;
        QStringList labels;
        for (auto* label : card->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                labels.append(QTextDocumentFragment::fromHtml(label->text()).toPlainText());
        texts.append(labels.join(QStringLiteral(" | ")));
    }
    return texts;
}

}  // namespace

class AuthScreensTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<MyApp> app;

    void openAt(const QString& path, QUrl apiRoot = {})
    {
        ServiceSettings s;
        s.baseUrl = apiRoot.isEmpty() ? server->apiRoot() : apiRoot;
        app = std::make_unique<MyApp>(s);
        app->resize(1280, 800);
        app->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.get()));
        app->router().replaceWith(path);
    }

    void registerAnn(RegisterPage* reg) { registerAnnWith(*server, reg); }

    template <class Page> Page* page() const { return qobject_cast<Page*>(app->router().currentScreen()); }

private Q_SLOTS:
    void init()
    {
        useEmptySessionStore();
        server = std::make_unique<FakeServer>();
    }

    void cleanup()
    {
        app.reset();
        server.reset();
    }

    void emptySignInShowsBothMessagesAndSendsNothing()
    {
        openAt(QStringLiteral("/auth/login"));
        LoginPage* login = page<LoginPage>();
        QVERIFY(login);
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        QCOMPARE(field(login, "email")->message(), QStringLiteral("Email cannot be empty"));
        QCOMPARE(field(login, "password")->message(), QStringLiteral("Password cannot be empty"));
        QTest::qWait(50);
        QCOMPARE(server->requestCount(), 0);
    }

    void signInLandsByRole_data()
    {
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
        QTest::keyClick(field(login, "password")->editor(), Qt::Key_Return);
        QTRY_COMPARE(app->router().currentPath(), landing);
        QCOMPARE(server->lastRequest().body, QByteArray(R"({"email":"someone@x.io","password":"password1"})"));
        QTRY_VERIFY(cardTexts(app.get()).join("\n").contains(QStringLiteral("You have successfully logged in")));
        // The form was reset for the next visit.
        QVERIFY(isAbsent(app->context().forms().email().second->value()));
    }

    void unreachableServiceShowsWrongCredentials()
    {
        openAt(QStringLiteral("/auth/login"), QUrl(QStringLiteral("http://127.0.0.1:1/api/")));
        LoginPage* login = page<LoginPage>();
        type(login, "email", QStringLiteral("ann@x.io"));
        type(login, "password", QStringLiteral("password1"));
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        QTRY_VERIFY(cardTexts(app.get()).join("\n").contains(
            QStringLiteral("Wrong Credentials | Incorrect email or password")));
        QCOMPARE(app->router().currentPath(), QStringLiteral("/auth/login"));
        QCOMPARE(field(login, "email")->control()->text(), QStringLiteral("ann@x.io"));
    }

    void busyCoverFollowsTheAccountHolder()
    {
        openAt(QStringLiteral("/auth/login"));
        LoginPage* login = page<LoginPage>();
        QVERIFY(!login->busyCover()->isVisible());
        ScriptedReply slow = ScriptedReply::json(200, readerSignIn);
        slow.delayMs = 400;
        server->enqueue(slow);
        type(login, "email", QStringLiteral("ann@x.io"));
        type(login, "password", QStringLiteral("password1"));
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        QVERIFY(login->busyCover()->isVisible());
        QTRY_COMPARE(app->router().currentPath(), QStringLiteral("/"));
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
        type(forgot, "password_confirmation", QStringLiteral("password2"));
        QTest::mouseClick(forgot->resetButton(), Qt::LeftButton);
        QCOMPARE(field(forgot, "password_confirmation")->message(), QStringLiteral("Confirm password do not match"));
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
        QCOMPARE(server->lastRequest().body,
            QByteArray(
                R"({"name":"Ann","email":"ann@x.io","address":"Elm 1","password":"password1","password_confirmation":"password1"})"));
        QTRY_VERIFY_WITH_TIMEOUT(page<LoginPage>() != nullptr, 9000);
        LoginPage* login = page<LoginPage>();
        QVERIFY(field(login, "email")->control()->text().isEmpty());
        QVERIFY(!field(login, "email")->control()->touched());
    }

    void expiredSessionShowsSignInWithoutTheBusyOverlay()
    {
        awaitTask(SharedKeyValue().setToken(QStringLiteral("expired")));
        openAt(QStringLiteral("/"));
        BookCubit& books = app->holders().get<BookCubit>();
        books.setStatePaginate();
        app->busyOverlay().show();
        server->enqueue(ScriptedReply::json(401, R"({"meta":{"message":"Unauthenticated."}})"));
        awaitTask(books.fetch());
        QCOMPARE(books.current().status, StatusWidget::FAILURE);
        QVERIFY(!app->busyOverlay().isVisible());
        QTRY_COMPARE(app->router().currentPath(), QStringLiteral("/auth/login"));
        QVERIFY(!awaitTask(SharedKeyValue().getToken()));
    }

    void leavingTheRegistrationScreenStopsTheCountdown()
    {
        openAt(QStringLiteral("/auth/register"));
        QPointer<RegisterPage> reg = page<RegisterPage>();
        registerAnn(reg);
        QTRY_VERIFY(reg->countdownRunning());
        QTest::mouseClick(reg->backButton(), Qt::LeftButton);
        QCOMPARE(app->router().currentPath(), QStringLiteral("/"));
        QTRY_VERIFY(reg.isNull());
        QTest::qWait(1500);
        QCOMPARE(app->router().currentPath(), QStringLiteral("/"));
    }
};

QTEST_MAIN(AuthScreensTest)
#include "tst_auth_screens.moc"
