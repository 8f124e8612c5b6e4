#include "database/memory_secret_backend.h"
#include "database/shared_key_value.h"
#include "held_secret_backend.h"
#include "session_fixture.h"
#include "task_helpers.h"

#include <QSettings>
#include <QtTest>

namespace {

User adminUser()
{
    User u;
    u.id = 1;
    u.name = QStringLiteral("Root");
    u.email = QStringLiteral("root@x.io");
    u.role = Role{1, QStringLiteral("admin"), QStringLiteral("2024-01-01"), {}};
    return u;
}

struct CountingSecretBackend : MemorySecretBackend {
    int reads = 0;
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        ++reads;
        return MemorySecretBackend::read(std::move(key));
    }
};

QByteArray settingsFileBytes()
{
    QSettings probe(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Silverbrook"),
        QStringLiteral("Silverbrook Library"));
    QFile file(probe.fileName());
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

}  // namespace

class SessionStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { useEmptySessionStore(); }

    void emptyStoreAnswersAbsent()
    {
        QVERIFY(!awaitTask(SharedKeyValue().getToken()));
        QVERIFY(!awaitTask(SharedKeyValue().getUser()));
    }

    void userRoundTripsWithRole()
    {
        awaitTask(SharedKeyValue().setUser(adminUser()));
        QVERIFY(awaitTask(SharedKeyValue().getUser()) == adminUser());
        QVERIFY(awaitTask(SharedKeyValue().getUser())->isAdmin());
    }

    void deleteTokenEndsTheWholeSession()
    {
        awaitTask(SharedKeyValue().setToken(QStringLiteral("secret-token")));
        awaitTask(SharedKeyValue().setUser(adminUser()));
        awaitTask(SharedKeyValue().deleteToken());
        QVERIFY(!awaitTask(SharedKeyValue().getToken()));
        QVERIFY(!awaitTask(SharedKeyValue().getUser()));
    }

    void emptyTokenStaysEmpty()
    {
        awaitTask(SharedKeyValue().setToken(QString()));
        const auto token = awaitTask(SharedKeyValue().getToken());
        QVERIFY(token);
        QVERIFY(token->isEmpty());
    }

    void tokenSurvivesAReload()
    {
        auto backend = std::make_shared<MemorySecretBackend>();
        SharedKeyValue::useSecretBackend(backend);
        awaitTask(SharedKeyValue().setToken(QStringLiteral("kept")));
        awaitTask(SharedKeyValue().setUser(adminUser()));
        // As at the next start: the memory copy is gone, the secret store is not.
        SharedKeyValue::useSecretBackend(backend);
        QCOMPARE(awaitTask(SharedKeyValue().getToken()).value_or(""), QStringLiteral("kept"));
        QVERIFY(SharedKeyValue::tokenIsPersistent());
    }

    void tokenNeverReachesTheSettingsFile()
    {
        awaitTask(SharedKeyValue().setToken(QStringLiteral("very-secret-token")));
        awaitTask(SharedKeyValue().setUser(adminUser()));
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Silverbrook"),
            QStringLiteral("Silverbrook Library"))
            .sync();
        const QByteArray bytes = settingsFileBytes();
        QVERIFY(bytes.contains("USER"));
        QVERIFY(!bytes.contains("very-secret-token"));
    }

    void withoutASecretStoreTheTokenLastsThisRunOnly()
    {
        auto working = std::make_shared<MemorySecretBackend>();
        SharedKeyValue::useSecretBackend(working);
        awaitTask(SharedKeyValue().setToken(QStringLiteral("old")));

        // The same secrets, now refusing writes: the new token is kept in memory
        // and the old one must not come back at the next start.
        auto broken = std::make_shared<MemorySecretBackend>(false);
        awaitTask(broken->write("TOKEN", "old"));
        SharedKeyValue::useSecretBackend(broken);
        awaitTask(SharedKeyValue().setToken(QStringLiteral("new")));
        QCOMPARE(awaitTask(SharedKeyValue().getToken()).value_or(""), QStringLiteral("new"));
        QVERIFY(!SharedKeyValue::tokenIsPersistent());
        SharedKeyValue::useSecretBackend(broken);
        QVERIFY(!awaitTask(SharedKeyValue().getToken()));
        QVERIFY(!settingsFileBytes().contains("new"));
    }

    // The token is usable as soon as it is in memory; the secret store's write goes on
    // in the background and, when refused, leaves the token for this run only.
    void aHeldWriteDoesNotHoldTheSession_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("stored") << true;
        QTest::newRow("refused") << false;
    }
    void aHeldWriteDoesNotHoldTheSession()
    {
        QFETCH(bool, accepted);
        auto held = std::make_shared<HeldSecretBackend>(accepted);
        SharedKeyValue::useSecretBackend(held);
        awaitTask(SharedKeyValue().setToken(QStringLiteral("fresh")), 2000);
        QCOMPARE(held->heldWrites(), 1);
        QCOMPARE(awaitTask(SharedKeyValue().getToken()).value_or(""), QStringLiteral("fresh"));
        held->release();
        awaitTask(SharedKeyValue::secretsSettled());
        QCOMPARE(held->heldWrites(), 0);
        QCOMPARE(held->stored("TOKEN").has_value(), accepted);
        QCOMPARE(SharedKeyValue::tokenIsPersistent(), accepted);
        QCOMPARE(awaitTask(SharedKeyValue().getToken()).value_or(""), QStringLiteral("fresh"));
    }

    // Signing out while the write still waits: the token must not land in the secret
    // store after the removal.
    void signingOutAfterAHeldWriteLeavesNoToken()
    {
        auto held = std::make_shared<HeldSecretBackend>();
        SharedKeyValue::useSecretBackend(held);
        awaitTask(SharedKeyValue().setToken(QStringLiteral("fresh")), 2000);
        auto signingOut = SharedKeyValue().deleteToken();
        QVERIFY(!awaitTask(SharedKeyValue().getToken()));
        held->release();
        awaitTask(std::move(signingOut));
        QVERIFY(!held->stored("TOKEN"));
        SharedKeyValue::useSecretBackend(held);  // as at the next start
        QVERIFY(!awaitTask(SharedKeyValue().getToken()));
    }

    void damagedUserReadsAsAbsent_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not json") << "{oops";
        QTest::newRow("not an object") << "[1]";
        QTest::newRow("missing email") << R"({"name":"A"})";
    }

    void damagedUserReadsAsAbsent()
    {
        QFETCH(QString, stored);
        QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Silverbrook"),
            QStringLiteral("Silverbrook Library"));
        s.setValue(QStringLiteral("USER"), stored);
        // Settings objects of one process share what is written through any of them.
        QVERIFY(!awaitTask(SharedKeyValue().getUser()));
    }

    void withNoUserStoredTheSecretStoreIsNotAsked()
    {
        // A visitor's first request must not wait for the secret store (slow to
        // reach the first time): with no user stored there is no session to carry.
        auto backend = std::make_shared<CountingSecretBackend>();
        awaitTask(backend->write("TOKEN", "left-behind"));
        SharedKeyValue::useSecretBackend(backend);
        QVERIFY(!awaitTask(SharedKeyValue().getToken()));
        QCOMPARE(backend->reads, 0);

        // With a user stored, the token is read from the secret store as before.
        awaitTask(SharedKeyValue().setUser(adminUser()));
        SharedKeyValue::useSecretBackend(backend);
        QCOMPARE(awaitTask(SharedKeyValue().getToken()).value_or(""), QStringLiteral("left-behind"));
        QCOMPARE(backend->reads, 1);
    }

    void concurrentFirstReadsAgree()
    {
        auto backend = std::make_shared<MemorySecretBackend>();
        awaitTask(backend->write("TOKEN", "shared"));
        awaitTask(SharedKeyValue().setUser(adminUser()));
        SharedKeyValue::useSecretBackend(backend);
        auto a = SharedKeyValue().getToken();
        auto b = SharedKeyValue().getToken();
        QCOMPARE(awaitTask(std::move(a)).value_or(""), QStringLiteral("shared"));
        QCOMPARE(awaitTask(std::move(b)).value_or(""), QStringLiteral("shared"));
    }
};

QTEST_GUILESS_MAIN(SessionStoreTest)
#include "tst_session_store.moc"
