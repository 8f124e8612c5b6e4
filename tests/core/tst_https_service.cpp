// The client against the real service serving HTTPS with certificates made for the
// test by an authority of its own: trusted through a CA file, everything works; any
// certificate that fails verification is refused with its cause named, before
// anything of the request is sent (the TLS handshake fails first).
#include "core/repositories/auth_service.h"
#include "core/repositories/book_service.h"
#include "core/service/address_check.h"
#include "core/service/library_address.h"
#include "core/service/network_policy.h"
#include "database/memory_secret_backend.h"
#include "database/shared_key_value.h"
#include "task_helpers.h"
#include "test_support.h"

#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTest>

namespace {

ServiceSettings settingsFor(const sbtest::ServerProcess& service, bool trustTheAuthority)
{
    ServiceSettings settings;
    settings.baseUrl = QUrl(QString::fromStdString(service.origin()) + QStringLiteral("/api/"));
    if (trustTheAuthority) {
        const QString caFile = QString::fromStdString(sbtest::testCertificates().caFile().string());
        settings.authorities = std::get<QList<QSslCertificate>>(readAuthorities(caFile));
        settings.authoritiesFile = caFile;
    }
    return settings;
}

sbtest::ServerOptions tlsWith(const std::filesystem::path& certificate)
{
    sbtest::ServerOptions options;
    options.tlsCertificate = certificate;
    options.tlsKey = sbtest::testCertificates().serverKey();
    return options;
}

template <class T> QString failureOf(QCoro::Task<T>&& task)
{
    try {
        awaitTask(std::move(task));
    } catch (const std::exception& e) {
        return messageOf(e);
    }
    return {};
}

}  // namespace

class TestHttpsService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SharedKeyValue::useSecretBackend(std::make_shared<MemorySecretBackend>()); }

    void aTrustedAuthorityGivesSignInAndTheCatalogue()
    {
        sbtest::ServerProcess service(tlsWith(sbtest::testCertificates().serverCertificate()));
        const ServiceSettings settings = settingsFor(service, true);
        QVERIFY(settings.baseUrl.scheme() == QLatin1String("https"));

        const AddressCheck check = awaitTask(checkLibraryAddress(settings));
        QVERIFY2(check.isLibrary(), qPrintable(check.message));
        const User admin = awaitTask(AuthService(settings).login(
            QString::fromStdString(sbtest::adminEmail), QString::fromStdString(sbtest::adminPassword)));
        QCOMPARE(admin.email, std::optional(QString::fromStdString(sbtest::adminEmail)));
        const auto page = awaitTask(BookService(settings).fetch(1));
        QVERIFY(!page.records.empty());
        awaitTask(SharedKeyValue().deleteToken());
    }

    void aCertificateThatFailsIsRefusedWithItsCause_data()
    {
        QTest::addColumn<QString>("certificate");  // which of the test's certificates the service shows
        QTest::addColumn<bool>("trustTheAuthority");
        QTest::addColumn<QString>("cause");

        QTest::newRow("no CA file: unknown issuer") << "server" << false << "unknown issuer";
        QTest::newRow("made out to another name") << "wrong-name" << true << "name mismatch";
        QTest::newRow("expired") << "expired" << true << "expired";
    }

    void aCertificateThatFailsIsRefusedWithItsCause()
    {
        QFETCH(QString, certificate);
        QFETCH(bool, trustTheAuthority);
        QFETCH(QString, cause);

        const sbtest::TestCertificates& made = sbtest::testCertificates();
        const std::filesystem::path shown = certificate == QLatin1String("server") ? made.serverCertificate()
            : certificate == QLatin1String("wrong-name")                           ? made.wrongNameCertificate()
                                                                                   : made.expiredCertificate();
        sbtest::ServerProcess service(tlsWith(shown));
        const ServiceSettings settings = settingsFor(service, trustTheAuthority);

        const AddressCheck check = awaitTask(checkLibraryAddress(settings));
        QCOMPARE(check.outcome, AddressCheck::Outcome::Certificate);
        QVERIFY2(check.message.contains(cause), qPrintable(check.message));

        // A sign-in never gets as far as sending its body, and says why.
        const QString signIn = failureOf(AuthService(settings).login(
            QString::fromStdString(sbtest::readerEmail), QString::fromStdString(sbtest::readerPassword)));
        QVERIFY2(signIn.contains(QLatin1String("Certificate refused (") + cause), qPrintable(signIn));
        QVERIFY(!awaitTask(SharedKeyValue().getToken()));
        const QString catalogue = failureOf(BookService(settings).fetch(1));
        QVERIFY2(catalogue.contains(cause), qPrintable(catalogue));
    }

    void anAuthorityIsTrustedForItsOwnLibraryOnly()
    {
        // The same authority named for another address does not vouch for this one.
        sbtest::ServerProcess service(tlsWith(sbtest::testCertificates().serverCertificate()));
        ServiceSettings settings = settingsFor(service, true);
        const QUrl elsewhere(QStringLiteral("https://127.0.0.1:1/api/"));
        settings.baseUrl = elsewhere;  // the authorities now belong to another origin
        QNetworkRequest request(QUrl(QString::fromStdString(service.origin()) + QStringLiteral("/api/books")));
        const QList<QSslCertificate> before = request.sslConfiguration().caCertificates();
        NetworkPolicy::prepare(request, settings);
        QCOMPARE(request.sslConfiguration().caCertificates().size(), before.size());
        settings.baseUrl = QUrl(QString::fromStdString(service.origin()) + QStringLiteral("/api/"));
        NetworkPolicy::prepare(request, settings);
        QCOMPARE(request.sslConfiguration().caCertificates().size(), before.size() + 1);
    }
};

QTEST_GUILESS_MAIN(TestHttpsService)
#include "tst_https_service.moc"
