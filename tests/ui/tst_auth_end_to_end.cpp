// A new reader registers, signs in and signs out through the real window against
// the real library service.
#include "app/my_app.h"
#include "app_under_test.h"
#include "cubit/holder_scope.h"
#include "database/memory_secret_backend.h"
#include "database/shared_key_value.h"
#include "routes/router.h"
#include "session_fixture.h"
#include "task_helpers.h"
#include "test_support.h"
#include "ui/pages/auth/login_page.h"
#include "ui/pages/auth/register_page.h"
#include "ui/widgets/custom_field/custom_text_field.h"
#include "ui/widgets/titlebar/right_side.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

// Sends real key events to the editor of each field under the screen whose control carries this
// name. A name without a match types nothing and fails nothing here, so a wrong name can show only
// in a later step.
void type(QWidget* screen, const QString& controlName, const QString& text)
{
    for (auto* f : screen->findChildren<CustomTextField*>())
        if (f->control()->name() == controlName)
            QTest::keyClicks(f->editor(), text);
}

}  // namespace

class AuthEndToEndTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void registerSignInSignOut()
    {
        // Declared before the window and therefore destroyed after it, so the window does not
        // outlive the service whose port its address holds.
        sbtest::ServerProcess server;
        useEmptySessionStore();

        const std::unique_ptr<MyApp> window
            = uitest::openApp(QUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(server.port())));
        QVERIFY(window);
        MyApp& app = *window;

        app.router().replaceWith(QStringLiteral("/auth/register"));
        auto* reg = qobject_cast<RegisterPage*>(app.router().currentScreen());
        QVERIFY(reg);
        // The email and password typed here are the ones used again to sign in below. Change them
        // in both places.
        type(reg, "name", QStringLiteral("Rita Reader"));
        type(reg, "email", QStringLiteral("rita@example.org"));
        type(reg, "password", QStringLiteral("correct-horse-9"));
        type(reg, "password_confirmation", QStringLiteral("correct-horse-9"));
        type(reg, "address", QStringLiteral("1 Library Lane"));
        QTest::mouseClick(reg->registerButton(), Qt::LeftButton);

        // About six seconds later the sign-in screen comes up with an empty form.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginPage*>(app.router().currentScreen()), 10000);
        // The waiting macro only tests its condition, so the page has to be fetched again to get a
        // pointer.
        auto* login = qobject_cast<LoginPage*>(app.router().currentScreen());
        type(login, "email", QStringLiteral("rita@example.org"));
        type(login, "password", QStringLiteral("correct-horse-9"));
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(app.router().currentPath(), QStringLiteral("/"), 10000);
        // Read back through a new SharedKeyValue, so this checks what was stored and not what a
        // cubit holds in memory.
        QCOMPARE(awaitTask(SharedKeyValue().getUser())->email, std::optional<QString>("rita@example.org"));
        QVERIFY(awaitTask(SharedKeyValue().getToken()));

        auto* right = app.router().currentScreen()->findChild<RightSide*>();
        QVERIFY(right);
        QTRY_VERIFY(right->userLoaded());
        QTest::mouseClick(right->accountButton(), Qt::LeftButton);
        QMenu* menu = right->accountMenu();
        QVERIFY(menu);
        // Stays null when no entry is called Logout, and the check after the loop then ends the
        // test before the pointer is used.
        QAction* logout = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == QLatin1String("Logout"))
                logout = action;
        QVERIFY(logout);
        logout->trigger();
        // Compared without waiting: the sign-in screen must be up as soon as the action returns.
        // The line after it waits for the sign-out to finish, and only then is the store expected
        // to be empty.
        QCOMPARE(app.router().currentPath(), QStringLiteral("/auth/login"));
        QTRY_VERIFY(std::holds_alternative<AuthenticationSuccess>(app.holders().get<AuthenticationCubit>().state()));
        QVERIFY(!awaitTask(SharedKeyValue().getToken()));
        QVERIFY(!awaitTask(SharedKeyValue().getUser()));
    }
};

QTEST_MAIN(AuthEndToEndTest)
#include "tst_auth_end_to_end.moc"
