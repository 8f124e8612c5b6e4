// Where the library is: reading an address (completed or refused, never used as
// given when it is not an API root), the order of the places it comes from, and the
// check an address passes before it is kept.
#include "app/start_options.h"
#include "core/service/address_check.h"
#include "core/service/library_address.h"
#include "database/library_address_setting.h"
#include "database/memory_secret_backend.h"
#include "database/settings_file.h"
#include "database/shared_key_value.h"
#include "fake_server.h"
#include "task_helpers.h"

#include <QFile>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each case starts with nothing stored and no SILVERBROOK_SERVER.
void forgetEverything()
{
    storeLibraryAddress({});
    qunsetenv("SILVERBROOK_SERVER");
}

}  // namespace

class TestLibraryAddress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SharedKeyValue::useSecretBackend(std::make_shared<MemorySecretBackend>()); }
    void init() { forgetEverything(); }
    void cleanupTestCase() { forgetEverything(); }

    void anAddressIsCompletedOrRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("root");  // empty: refused
        QTest::addColumn<QString>("reason");  // part of the refusal

        auto kept = [](const char* name, const char* text, const char* root) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(root) << QString();
        };
        auto refused = [](const char* name, const char* text, const char* reason) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString() << QString::fromUtf8(reason);
        };
        kept("an API root", "http://127.0.0.1:8000/api/", "http://127.0.0.1:8000/api/");
        kept("without the last slash", "http://127.0.0.1:8000/api", "http://127.0.0.1:8000/api/");
        kept("a bare host", "https://library.example.org", "https://library.example.org/api/");
        kept("a host and a slash", "https://library.example.org/", "https://library.example.org/api/");
        kept("under a proxy's path, with spaces and capitals", "  HTTPS://Library.Example.org/branch/api/ ",
            "https://library.example.org/branch/api/");
        kept("an IPv6 host", "http://[::1]:8000/api/", "http://[::1]:8000/api/");
        refused("no scheme", "library.example.org/api/", "must start with http:// or https://");
        refused("another scheme", "ftp://library.example.org/api/", "must start with http:// or https://");
        refused("another path", "http://127.0.0.1:8000/books/", "must end in /api/");
        refused("a query", "http://127.0.0.1:8000/api/?page=1", "query");
        refused("a user name", "http://reader:secret@127.0.0.1:8000/api/", "user name");
        refused("nothing", "   ", "No library address");
    }

    void anAddressIsCompletedOrRefused()
    {
        QFETCH(QString, text);
        QFETCH(QString, root);
        QFETCH(QString, reason);

        const AddressReading reading = readApiRoot(text);
        if (root.isEmpty()) {
            QVERIFY(!reading.root);
            QVERIFY2(reading.problem.contains(reason), qPrintable(reading.problem));
        } else {
            QVERIFY2(reading.root, qPrintable(reading.problem));
            QCOMPARE(reading.root->toString(), root);
        }
    }

    // The option, then the environment, then the stored setting, then the built-in root.
    void theAddressComesFromTheFirstPlaceThatGivesOne_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("environment");  // "-": not set
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");  // the API root, or part of the refusal
        QTest::addColumn<int>("exitCode");  // -1: the program starts

        const QString builtIn = ServiceSettings::defaults().baseUrl.toString();
        const QString a = QStringLiteral("http://a.example:1/api/");
        const QString b = QStringLiteral("http://b.example:2/api/");
        const QString c = QStringLiteral("http://c.example:3/api/");
        QTest::newRow("nothing given: built in") << QStringList{} << "-"
                                                 << "" << builtIn << -1;
        QTest::newRow("stored") << QStringList{} << "-" << c << c << -1;
        QTest::newRow("environment over stored") << QStringList{} << b << c << b << -1;
        QTest::newRow("option over both") << QStringList{"--server", a} << b << c << a << -1;
        QTest::newRow("option as --server=URL") << QStringList{"--server=" + a} << "-"
                                                << "" << a << -1;
        QTest::newRow("an empty environment gives nothing") << QStringList{} << "" << c << c << -1;
        QTest::newRow("the option is completed") << QStringList{"--server", "https://library.example.org"} << "-"
                                                 << ""
                                                 << "https://library.example.org/api/" << -1;
        QTest::newRow("a refused option stops the start")
            << QStringList{"--server", "library.example.org"} << b << c << "--server: " << 2;
        QTest::newRow("a refused environment stops the start")
            << QStringList{} << "http://b.example/books/" << c << "SILVERBROOK_SERVER: " << 2;
        QTest::newRow("help") << QStringList{"--help"} << "-"
                              << ""
                              << "--server <URL>" << 0;
        QTest::newRow("version") << QStringList{"--version"} << "-"
                                 << "" << QCoreApplication::applicationVersion() << 0;
        QTest::newRow("an unknown option") << QStringList{"--serve", a} << "-"
                                           << ""
                                           << "Unknown option 'serve'" << 2;
        QTest::newRow("a CA file that cannot be read") << QStringList{"--ca-file", "/nonexistent/ca.pem"} << "-"
                                                       << ""
                                                       << "/nonexistent/ca.pem" << 2;
    }

    void theAddressComesFromTheFirstPlaceThatGivesOne()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, environment);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QFETCH(int, exitCode);

        storeLibraryAddress({stored, {}});
        if (environment != QLatin1String("-"))
            qputenv("SILVERBROOK_SERVER", environment.toUtf8());
        const auto start = readStartOptions(QStringList{QStringLiteral("silverbrook")} + options);
        if (exitCode < 0) {
            const auto* settings = std::get_if<ServiceSettings>(&start);
            if (!settings)
                QFAIL(qPrintable(std::get<StartRefusal>(start).text));
            QCOMPARE(settings->baseUrl.toString(), expected);
            QVERIFY(settings->authorities.isEmpty());
        } else {
            const auto* refusal = std::get_if<StartRefusal>(&start);
            QVERIFY(refusal);
            QCOMPARE(refusal->exitCode, exitCode);
            QVERIFY2(refusal->text.contains(expected), qPrintable(refusal->text));
        }
    }

    void aStoredCaFileGoesWithTheStoredAddressOnly()
    {
        // A stored CA file that cannot be read refuses the stored address it belongs to...
        storeLibraryAddress({QStringLiteral("https://c.example/api/"), QStringLiteral("/nonexistent/ca.pem")});
        const auto stored = readStartOptions({QStringLiteral("silverbrook")});
        QVERIFY(std::holds_alternative<StartRefusal>(stored));
        // ...and is not used for an address given on the command line.
        const auto given = readStartOptions(
            {QStringLiteral("silverbrook"), QStringLiteral("--server"), QStringLiteral("https://a.example/api/")});
        QVERIFY(std::holds_alternative<ServiceSettings>(given));
        QVERIFY(std::get<ServiceSettings>(given).authorities.isEmpty());
    }

    // The stored address given again, by the option or the environment, keeps its CA file.
    void theStoredAddressGivenAgainKeepsItsCaFile_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("environment");
        QTest::newRow("--server") << QStringList{QStringLiteral("--server"), QStringLiteral("https://c.example/api")}
                                  << QString();
        QTest::newRow("SILVERBROOK_SERVER") << QStringList() << QStringLiteral("https://c.example/");
    }

    void theStoredAddressGivenAgainKeepsItsCaFile()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, environment);
        const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
        if (system.isEmpty())
            QSKIP("no certificate on this machine to write a CA file with");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ca.pem"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(system.first().toPem());
        file.close();
        storeLibraryAddress({QStringLiteral("https://c.example/api/"), path});
        if (!environment.isEmpty())
            qputenv("SILVERBROOK_SERVER", environment.toUtf8());
        const auto start = readStartOptions(QStringList{QStringLiteral("silverbrook")} + options);
        QVERIFY(std::holds_alternative<ServiceSettings>(start));
        const ServiceSettings& settings = std::get<ServiceSettings>(start);
        QCOMPARE(settings.authoritiesFile, path);
        QCOMPARE(settings.authorities, QList<QSslCertificate>{system.first()});
    }

    // Qt's own window-system options are the window system's, not a refusal.
    void windowSystemOptionsAreLeftToQt()
    {
        const auto start = readStartOptions({QStringLiteral("silverbrook"), QStringLiteral("-platform"),
            QStringLiteral("offscreen"), QStringLiteral("--server"), QStringLiteral("http://b.example/api/")});
        QVERIFY(std::holds_alternative<ServiceSettings>(start));
        QCOMPARE(std::get<ServiceSettings>(start).baseUrl, QUrl(QStringLiteral("http://b.example/api/")));
    }

    void theRequestDeadlineIsASetting_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("seconds");
        QTest::newRow("none: five minutes") << QVariant() << 300;
        QTest::newRow("ten minutes") << QVariant(600) << 600;
        QTest::newRow("under a minute is ignored") << QVariant(5) << 300;
        QTest::newRow("not a number is ignored") << QVariant(QStringLiteral("soon")) << 300;
    }

    void theRequestDeadlineIsASetting()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, seconds);
        const QString key = QStringLiteral("network/requestDeadlineSeconds");
        if (stored.isValid())
            openSettingsFile()->setValue(key, stored);
        const auto start = readStartOptions({QStringLiteral("silverbrook")});
        openSettingsFile()->remove(key);
        QVERIFY(std::holds_alternative<ServiceSettings>(start));
        QCOMPARE(std::get<ServiceSettings>(start).requestDeadline, std::chrono::milliseconds(seconds * 1000));
    }

    void aCaFileMustHoldACertificate()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ca.pem"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a certificate\n");
        file.close();
        const auto read = readAuthorities(path);
        QVERIFY(std::holds_alternative<QString>(read));
        QVERIFY(std::get<QString>(read).contains(QLatin1String("holds no PEM certificate")));
    }

    void loopbackHosts_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("loopback");
        QTest::newRow("127.0.0.1") << "http://127.0.0.1:8000/api/" << true;
        QTest::newRow("127.1.2.3") << "http://127.1.2.3/api/" << true;
        QTest::newRow("localhost") << "http://LocalHost/api/" << true;
        QTest::newRow("::1") << "http://[::1]/api/" << true;
        QTest::newRow("a LAN address") << "http://192.168.1.10/api/" << false;
        QTest::newRow("a name") << "http://library.example.org/api/" << false;
    }

    void loopbackHosts()
    {
        QFETCH(QString, url);
        QFETCH(bool, loopback);
        QCOMPARE(isLoopback(QUrl(url)), loopback);
    }

    void theCheckSaysWhatAnAddressIs_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");

        QTest::newRow("a library") << ScriptedReply::json(
            200, R"({"data":{"current_page":1,"total_page":1,"total_records":0,"data":[]}})")
                                   << int(AddressCheck::Outcome::Library) << "A library service answers";
        QTest::newRow("JSON, but not a page of books")
            << ScriptedReply::json(200, R"({"status":"ok"})") << int(AddressCheck::Outcome::NotALibrary)
            << "not as a library service";
        ScriptedReply page;
        page.contentType = "text/html";
        page.body = "<html><body>It works!</body></html>";
        QTest::newRow("a web page") << page << int(AddressCheck::Outcome::NotALibrary) << "HTTP 200";
        QTest::newRow("not found") << ScriptedReply::json(404, "{}") << int(AddressCheck::Outcome::NotALibrary)
                                   << "HTTP 404";
        QTest::newRow("no answer") << ScriptedReply::silent() << int(AddressCheck::Outcome::TimedOut)
                                   << "did not answer";
    }

    void theCheckSaysWhatAnAddressIs()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(int, outcome);
        QFETCH(QString, message);

        // Someone is signed in to the library in use: the token stays with it.
        awaitTask(SharedKeyValue().setToken(QStringLiteral("secret-token")));
        FakeServer server;
        server.enqueue(reply);
        ServiceSettings settings;
        settings.baseUrl = server.apiRoot();
        const AddressCheck check = awaitTask(checkLibraryAddress(settings, std::chrono::milliseconds(500)));
        QCOMPARE(int(check.outcome), outcome);
        QVERIFY2(check.message.contains(message), qPrintable(check.message));
        QCOMPARE(server.requestCount(), 1);
        const RecordedRequest request = server.lastRequest();
        QCOMPARE(request.path, QByteArray("/api/books"));
        QCOMPARE(request.query, QByteArray("page=1"));
        QVERIFY(!request.hasHeader("Authorization"));
        awaitTask(SharedKeyValue().deleteToken());
    }

    // An address that sends the desk elsewhere is not a library's own: the check goes no
    // further, and names where it pointed.
    void aRedirectIsRefusedAndNamed()
    {
        FakeServer elsewhere;
        elsewhere.setDefaultReply(
            ScriptedReply::json(200, R"({"data":{"current_page":1,"total_page":1,"total_records":0,"data":[]}})"));
        FakeServer server;
        ScriptedReply moved = ScriptedReply::json(302, "{}");
        const QByteArray target = elsewhere.apiRoot().toEncoded() + "books?page=1";
        moved.extraHeaders = {"Location: " + target};
        server.enqueue(moved);
        ServiceSettings settings;
        settings.baseUrl = server.apiRoot();
        const AddressCheck check = awaitTask(checkLibraryAddress(settings, std::chrono::seconds(5)));
        QCOMPARE(check.outcome, AddressCheck::Outcome::Redirected);
        QVERIFY2(check.message.contains(QString::fromLatin1(target)), qPrintable(check.message));
        QTest::qWait(100);
        QCOMPARE(elsewhere.requestCount(), 0);
    }

    void aRefusedConnectionIsNamed()
    {
        ServiceSettings settings;
        settings.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9/api/"));
        const AddressCheck check = awaitTask(checkLibraryAddress(settings, std::chrono::seconds(5)));
        QCOMPARE(check.outcome, AddressCheck::Outcome::Refused);
        QVERIFY2(check.message.contains(QLatin1String("refused")), qPrintable(check.message));
    }
};

QTEST_GUILESS_MAIN(TestLibraryAddress)
#include "tst_library_address.moc"
