// The stored session as the program starts: it goes only to the library it was made
// with, and a desk that could not keep its token shows a visitor, saying why.
#include "app/my_app.h"
#include "app/start_options.h"
#include "app_under_test.h"
#include "core/repositories/auth_service.h"
#include "database/library_address_setting.h"
#include "database/memory_secret_backend.h"
#include "database/shared_key_value.h"
#include "fake_server.h"
#include "task_helpers.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

namespace {

const QByteArray signInReply = R"({"data":{"token":"token-of-a","user":{"id":1,"name":"Rita Reader",)"
                               R"("email":"rita@example.org","role":{"id":1,"name":"admin"}}}})";

// A start of the program as main() makes it: the options, then the window for launch.
std::unique_ptr<MyApp> startProgram(const QStringList& options)
{
    const auto start = readStartOptions(QStringList{QStringLiteral("silverbrook")} + options);
    if (!std::holds_alternative<ServiceSettings>(start))
        return nullptr;
    auto app = MyApp::forLaunch(std::get<ServiceSettings>(start));
    app->showCentred();
    return app;
}

// Whether the window shows the text anywhere a person reads it (labels, buttons).
bool shows(QWidget* window, const QString& text)
{
    for (auto* label : window->findChildren<QLabel*>())
        if (label->isVisible() && label->text().contains(text))
            return true;
    for (auto* button : window->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->text().contains(text))
            return true;
    return false;
}

}  // namespace

class StartSessionTest : public QObject {
    Q_OBJECT

    std::shared_ptr<MemorySecretBackend> m_keyring;

    void signInAt(FakeServer& library)
    {
        library.enqueue(ScriptedReply::json(200, signInReply));
        awaitTask(AuthService(library.settings()).login(QStringLiteral("rita@example.org"), QStringLiteral("pw")));
        awaitTask(SharedKeyValue::secretsSettled());
        library.clearRequests();
    }

    // The program quits and starts again: the store's memory is gone, its files and
    // the keyring stay.
    static void restart(std::shared_ptr<SecretBackend> keyring) { SharedKeyValue::useSecretBackend(keyring); }

private Q_SLOTS:
    void init()
    {
        storeLibraryAddress({});
        qunsetenv("SILVERBROOK_SERVER");
        m_keyring = std::make_shared<MemorySecretBackend>();
        SharedKeyValue::useSecretBackend(m_keyring);
        awaitTask(SharedKeyValue().deleteToken());
    }

    void cleanup()
    {
        storeLibraryAddress({});
        qunsetenv("SILVERBROOK_SERVER");
    }

    void aSessionGoesOnlyToTheLibraryItWasMadeWith_data()
    {
        QTest::addColumn<QString>("how");  // how the start names its library
        QTest::addColumn<bool>("elsewhere");  // another library than the one signed in to
        QTest::newRow("--server names another") << "option" << true;
        QTest::newRow("SILVERBROOK_SERVER names another") << "variable" << true;
        QTest::newRow("a later start uses another") << "later" << true;
        QTest::newRow("--server names the same") << "option" << false;
    }

    void aSessionGoesOnlyToTheLibraryItWasMadeWith()
    {
        QFETCH(QString, how);
        QFETCH(bool, elsewhere);
        FakeServer a;
        FakeServer b;
        FakeServer& started = elsewhere ? b : a;
        const QString address = started.apiRoot().toString();
        signInAt(a);  // a run that used library A, given on its command line
        restart(m_keyring);

        QStringList options;
        if (how == QLatin1String("option"))
            options = {QStringLiteral("--server"), address};
        else if (how == QLatin1String("variable"))
            qputenv("SILVERBROOK_SERVER", address.toUtf8());
        else
            storeLibraryAddress({address, {}});
        const auto app = startProgram(options);
        QVERIFY(app);
        QTRY_VERIFY(started.requestCount() > 0);
        QTest::qWait(100);
        for (const RecordedRequest& request : started.requests())
            QCOMPARE(request.header("Authorization"), elsewhere ? QByteArray() : QByteArray("Bearer token-of-a"));
        const auto user = awaitTask(SharedKeyValue().getUser());
        QCOMPARE(user.has_value(), !elsewhere);
        if (elsewhere) {
            QTRY_VERIFY(
                uitest::cardTexts(app.get())
                    .join(QLatin1Char('\n'))
                    .contains(
                        QStringLiteral("Your session belonged to the library at %1").arg(a.apiRoot().toString())));
            QVERIFY(!awaitTask(SharedKeyValue().getToken()));
            QVERIFY(!awaitTask(m_keyring->read(QStringLiteral("TOKEN"))));  // gone from the desk
            QVERIFY(!shows(app.get(), QStringLiteral("Rita Reader")));
        } else {
            QVERIFY(uitest::cardTexts(app.get()).isEmpty());
        }
    }

    // A desk without a keyring kept the token for one run only: the next one starts as
    // a visitor, and says why, instead of a name with no session behind it.
    void withoutAKeyringTheNextStartIsAVisitor()
    {
        SharedKeyValue::useSecretBackend(std::make_shared<MemorySecretBackend>(false));
        FakeServer a;
        signInAt(a);
        QVERIFY(!SharedKeyValue::tokenIsPersistent());
        restart(std::make_shared<MemorySecretBackend>(false));

        const auto app = startProgram({QStringLiteral("--server"), a.apiRoot().toString()});
        QVERIFY(app);
        QTRY_VERIFY(uitest::cardTexts(app.get())
                        .join(QLatin1Char('\n'))
                        .contains(QStringLiteral("Sign in again: this desk has no keyring to keep your session")));
        QVERIFY(!awaitTask(SharedKeyValue().getUser()));
        QTRY_VERIFY(!shows(app.get(), QStringLiteral("Rita Reader")));
        QVERIFY(!shows(app.get(), QStringLiteral("Dashboard")));
    }
};

QTEST_MAIN(StartSessionTest)
#include "tst_start_session.moc"
