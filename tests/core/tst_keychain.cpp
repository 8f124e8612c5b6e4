#include "database/keychain_secret_backend.h"
#include "database/shared_key_value.h"
#include "task_helpers.h"

#include <QtTest>

// The session token through the system's real secret store (run inside a private
// D-Bus session with an unlocked keyring).
class KeychainTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        SharedKeyValue::useSecretBackend(
            std::make_shared<KeychainSecretBackend>(QStringLiteral("Silverbrook Library Test")));
    }

    void tokenRoundTripsThroughTheKeyring()
    {
        awaitTask(SharedKeyValue().setToken(QStringLiteral("keyring-token")));
        User reader;
        reader.id = 2;
        reader.email = QStringLiteral("reader@x.io");
        awaitTask(SharedKeyValue().setUser(reader));  // signing in stores both
        awaitTask(SharedKeyValue::secretsSettled());
        QVERIFY2(SharedKeyValue::tokenIsPersistent(), "the keyring refused the write");

        // As at the next start: only the keyring still has it.
        SharedKeyValue::useSecretBackend(
            std::make_shared<KeychainSecretBackend>(QStringLiteral("Silverbrook Library Test")));
        QCOMPARE(awaitTask(SharedKeyValue().getToken()).value_or("<none>"), QStringLiteral("keyring-token"));

        awaitTask(SharedKeyValue().deleteToken());
        SharedKeyValue::useSecretBackend(
            std::make_shared<KeychainSecretBackend>(QStringLiteral("Silverbrook Library Test")));
        QVERIFY(!awaitTask(SharedKeyValue().getToken()));
    }
};

QTEST_GUILESS_MAIN(KeychainTest)
#include "tst_keychain.moc"
