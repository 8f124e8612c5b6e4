// HTTPS served by the service itself, the refusals of a wrong certificate or
// key at start-up, and the nginx example of server/README.md in front of a
// service that speaks plain HTTP.
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <doctest/doctest.h>

#include "cover_art.h"
#include "test_support.h"

using namespace sbtest;

namespace {

std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A line from the middle of a PEM key: the output must never hold one.
std::string keyLine(const std::filesystem::path& keyFile)
{
    std::istringstream lines(readFile(keyFile));
    std::string line;
    std::getline(lines, line);  // -----BEGIN ...
    std::getline(lines, line);
    return line;
}

std::string pathAfter(const std::string& url, const std::string& origin)
{
    return url.rfind(origin, 0) == 0 ? url.substr(origin.size()) : url;
}

// nginx on a free loopback port with the shipped snippet in front of the
// service at `servicePort`, with what a library's own configuration adds
// around it: where the service is, where nginx listens, its certificate. The
// rest keeps nginx's files in a folder of its own, so that it runs without
// privileges.
struct NginxInFront {
    explicit NginxInFront(int servicePort)
        : dir(makeTempDir("sb-nginx"))
        , port(freePort())
        , program(write(dir, servicePort, port),
              {"-p", dir.string() + "/", "-e", (dir / "error.log").string(), "-c", (dir / "nginx.conf").string()})
    {
        REQUIRE_MESSAGE(waitForListener(port), program.output());
    }
    ~NginxInFront() { std::filesystem::remove_all(dir); }

    static std::string write(const std::filesystem::path& dir, int servicePort, int port)
    {
        const auto& certificates = testCertificates();
        std::ofstream(dir / "nginx.conf")
            << "daemon off;\nmaster_process off;\npid " << (dir / "nginx.pid").string()
            << ";\nerror_log stderr;\nevents { worker_connections 64; }\nhttp {\n"
               "  access_log off;\n"
               "  client_body_temp_path body; proxy_temp_path proxy; fastcgi_temp_path fastcgi;\n"
               "  uwsgi_temp_path uwsgi; scgi_temp_path scgi;\n"
               "  upstream silverbrook { server 127.0.0.1:"
            << servicePort << "; }\n  server {\n    listen 127.0.0.1:" << port
            << " ssl;\n    server_name localhost;\n    ssl_certificate " << certificates.serverCertificate().string()
            << ";\n    ssl_certificate_key " << certificates.serverKey().string() << ";\n    include "
            << SILVERBROOK_NGINX_SNIPPET << ";\n  }\n}\n";
        return SILVERBROOK_NGINX;
    }

    std::filesystem::path dir;
    int port;
    BackgroundProgram program;
};

}  // namespace

TEST_CASE("https_serves_the_api_and_covers_to_a_client_that_trusts_the_authority")
{
    const auto& certificates = testCertificates();
    ServerProcess service({.tlsCertificate = certificates.serverCertificate(), .tlsKey = certificates.serverKey()});
    CHECK(service.output().find("listening on https://127.0.0.1:") != std::string::npos);
    const Api https(service);

    const Reply page = https.get("/api/books?page=1&limit=2");
    REQUIRE_MESSAGE(page.status == 200, page.raw);
    // Cover addresses name the scheme the client came with.
    const std::string cover = page.body["data"]["data"][0]["thumbnail"];
    CHECK_MESSAGE(cover.rfind(service.origin() + "/storage/covers/", 0) == 0, cover);
    const Reply image = https.get(pathAfter(cover, service.origin()));
    CHECK_EQ(image.status, 200);
    CHECK(image.raw.rfind("\x89PNG", 0) == 0);

    const std::string token = https.login(adminEmail, adminPassword);
    CHECK_EQ(https.get("/api/admin/roles", token).status, 200);

    // Verification is really on: without the authority the same request fails.
    CHECK_EQ(Api(service.origin(), {}).get("/api/books?page=1&limit=2").status, 0);
}

TEST_CASE("plain_http_to_the_https_port_gets_no_http_answer")
{
    const auto& certificates = testCertificates();
    ServerProcess service({.tlsCertificate = certificates.serverCertificate(), .tlsKey = certificates.serverKey()});
    const std::string answer
        = rawAnswer(service.port(), "GET /api/books?page=1&limit=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    CHECK_MESSAGE(answer.rfind("HTTP/", 0) == std::string::npos, answer);
    CHECK(answer.find("\"data\"") == std::string::npos);
    // ... and the service goes on serving HTTPS.
    CHECK_EQ(Api(service).get("/api/books?page=1&limit=1").status, 200);
}

TEST_CASE("a_wrong_certificate_or_key_stops_the_service_before_it_listens")
{
    const auto& certificates = testCertificates();
    const auto dir = makeTempDir("sb-tls-cli");
    const auto missing = dir / "missing.key";
    const auto garbage = dir / "garbage.pem";
    std::ofstream(garbage) << "not a certificate\n";
    // A named pipe nobody writes to: opening it for reading would wait forever.
    const auto fifo = dir / "pipe.key";
    REQUIRE_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto encrypted = dir / "encrypted.key";
    REQUIRE_EQ(runProgram("openssl",
                   {"pkey", "-in", certificates.serverKey().string(), "-aes256", "-passout", "pass:secret", "-out",
                       encrypted.string()})
                   .first,
        0);
    struct Case {
        const char* what;
        std::filesystem::path certificate;
        std::filesystem::path key;
        std::string mentions;
    };
    const Case cases[] = {
        {"unreadable key", certificates.serverCertificate(), missing, missing.string()},
        {"key is a folder", certificates.serverCertificate(), dir, dir.string()},
        {"key is a named pipe", certificates.serverCertificate(), fifo, fifo.string() + ": it is a named pipe"},
        {"unreadable certificate", missing, certificates.serverKey(), missing.string()},
        {"no certificate in the file", garbage, certificates.serverKey(), garbage.string()},
        {"certificate given as key", certificates.serverCertificate(), certificates.serverCertificate(),
            "key file " + certificates.serverCertificate().string()},
        {"encrypted key", certificates.serverCertificate(), encrypted, encrypted.string() + " holds an encrypted key"},
        {"key of another certificate", certificates.serverCertificate(), certificates.caKey(),
            "does not belong to the certificate"},
    };
    const std::string secret = keyLine(certificates.caKey());
    for (const auto& c : cases) {
        INFO(c.what);
        const auto data = dir / "data";
        const auto [status, output]
            = runServerToEnd({"--listen", "127.0.0.1:0", "--data", data.string(), "--demo", "--tls-cert",
                                 c.certificate.string(), "--tls-key", c.key.string()},
                10);
        CHECK_EQ(status, 1);
        CHECK_MESSAGE(output.find(c.mentions) != std::string::npos, output);
        CHECK(output.find("listening") == std::string::npos);
        CHECK(output.find(secret) == std::string::npos);
        CHECK_FALSE(std::filesystem::exists(data));  // nothing was set up
    }
    std::filesystem::remove_all(dir);
}

TEST_CASE("only_tls_1_2_and_1_3_with_forward_secret_aead_suites_in_the_servers_order")
{
    const auto& certificates = testCertificates();
    ServerProcess service({.tlsCertificate = certificates.serverCertificate(), .tlsKey = certificates.serverKey()});
    const std::string address = "127.0.0.1:" + std::to_string(service.port());
    struct Case {
        const char* what;
        std::vector<std::string> offer;  // openssl s_client's; SECLEVEL=0 lets it offer old protocols at all
        const char* negotiated;  // nullptr: refused
    };
    const Case cases[] = {
        {"TLS 1.0", {"-tls1", "-cipher", "DEFAULT@SECLEVEL=0"}, nullptr},
        {"TLS 1.1", {"-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"}, nullptr},
        {"CBC with SHA-1", {"-tls1_2", "-cipher", "ECDHE-ECDSA-AES128-SHA"}, nullptr},
        {"CBC with SHA-256", {"-tls1_2", "-cipher", "ECDHE-ECDSA-AES128-SHA256"}, nullptr},
        {"no forward secrecy", {"-tls1_2", "-cipher", "AES128-GCM-SHA256"}, nullptr},
        // The client would rather have ChaCha20; the server's order wins.
        {"TLS 1.2, server's choice",
            {"-tls1_2", "-cipher",
                "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-ECDSA-AES128-GCM-SHA256"},
            "Cipher is ECDHE-ECDSA-AES128-GCM-SHA256"},
        {"TLS 1.3", {"-tls1_3"}, "TLSv1.3"},
    };
    for (const auto& c : cases) {
        INFO(c.what);
        std::vector<std::string> args{"s_client", "-connect", address, "-servername", "localhost"};
        args.insert(args.end(), c.offer.begin(), c.offer.end());
        const auto [status, output] = runProgram("openssl", args);
        if (c.negotiated) {
            CHECK_EQ(status, 0);
            CHECK_MESSAGE(output.find(c.negotiated) != std::string::npos, output);
        } else {
            CHECK_NE(status, 0);
            CHECK_MESSAGE(output.find("Cipher is (NONE)") != std::string::npos, output);
        }
    }
    // Another priority string is the operator's to choose; one GnuTLS cannot
    // read stops the start with a message.
    const auto [status, output] = runServerToEnd({"--listen", "127.0.0.1:0", "--data",
        (makeTempDir("sb-tls-prio") / "data").string(), "--tls-cert", certificates.serverCertificate().string(),
        "--tls-key", certificates.serverKey().string(), "--tls-priorities", "NORMAL:+NO-SUCH-THING"});
    CHECK_EQ(status, 1);
    CHECK_MESSAGE(output.find("--tls-priorities") != std::string::npos, output);
}

TEST_CASE("an_expired_certificate_is_served_with_a_warning")
{
    const auto& certificates = testCertificates();
    ServerProcess service({.tlsCertificate = certificates.expiredCertificate(), .tlsKey = certificates.serverKey()});
    const std::string output = service.output();
    CHECK_MESSAGE(output.find("warning: the TLS certificate in " + certificates.expiredCertificate().string()
                      + " expired on 2020-01-02")
            != std::string::npos,
        output);
    CHECK_EQ(Api(service).get("/api/books?page=1&limit=1").status, 0);  // clients refuse it
}

TEST_CASE("nginx_example_passes_catalogue_sign_in_and_large_covers")
{
    REQUIRE_MESSAGE(std::filesystem::exists(SILVERBROOK_NGINX), "nginx is not installed (see scripts/install-deps)");
    const auto& certificates = testCertificates();
    ServerProcess service;  // plain HTTP on the loopback, as behind a proxy
    NginxInFront nginx(service.port());
    const int port = nginx.port;
    const std::string origin = "https://localhost:" + std::to_string(port);
    const Api proxy(origin, certificates.caFile());
    const Reply page = proxy.get("/api/books?page=1&limit=2");
    REQUIRE_MESSAGE(page.status == 200, (page.raw + nginx.program.output()));
    // Covers are addressed through the proxy, over HTTPS, on its port.
    const std::string cover = page.body["data"]["data"][0]["thumbnail"];
    CHECK_MESSAGE(cover.rfind(origin + "/storage/covers/", 0) == 0, cover);
    CHECK_EQ(proxy.get(pathAfter(cover, origin)).status, 200);

    // Sign-in, and the Authorization header reaches the service.
    const std::string token = proxy.login(adminEmail, adminPassword);
    CHECK_EQ(proxy.get("/api/admin/roles", token).status, 200);
    CHECK_EQ(proxy.get("/api/admin/roles").status, 401);

    // A cover just under the service's limit passes; a request over it gets the
    // service's own answer.
    const auto first = [&](const std::string& list) {
        return std::to_string(
            proxy.get(list + "?page=1&limit=1", token).body["data"]["data"][0]["id"].get<std::int64_t>());
    };
    httplib::MultipartFormDataItems form{{"title", "Through the Proxy", "", ""},
        {"description", "A book sent through nginx.", "", ""}, {"published_at", "2023-05-17 00:00:00.000", "", ""},
        {"quantity", "1", "", ""}, {"authors_id[]", first("/api/admin/authors"), "", ""},
        {"categories_id[]", first("/api/admin/categories"), "", ""},
        {"publisher_id", first("/api/admin/publishers"), "", ""}};
    auto withCover = [&](const std::string& bytes) {
        auto items = form;
        items.push_back({"thumbnail", bytes, "big.png", "image/png"});
        return items;
    };
    // Noise does not compress: 1000 x 1680 pixels make a picture of about 4.8 MiB.
    std::string noise(1000 * 1680 * 3, '\0');
    std::uint32_t state = 12345;
    for (char& byte : noise)
        byte = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    const std::string picture = sb::encodePng(1000, 1680, noise);
    REQUIRE(picture.size() < 5 * 1024 * 1024);
    const Reply big = proxy.postForm("/api/admin/books", withCover(picture), token);
    CHECK_MESSAGE(big.status == 201, big.raw);
    const Reply tooBig = proxy.postForm("/api/admin/books", withCover(std::string(7 * 1024 * 1024, 'j')), token);
    CHECK_EQ(tooBig.status, 413);
    CHECK_EQ(tooBig.body["meta"]["message"], "The request is too large (the library takes at most 6 MiB).");

    CHECK(nginx.program.running());
}

TEST_CASE("behind_nginx_one_guessing_address_is_held_back_and_the_owner_signs_in_from_another")
{
    REQUIRE_MESSAGE(std::filesystem::exists(SILVERBROOK_NGINX), "nginx is not installed (see scripts/install-deps)");
    ServerProcess service({.extraArgs = {"--trusted-proxy", "127.0.0.1"}});
    NginxInFront nginx(service.port());
    // Desks at different loopback addresses (curl binds the one it is given);
    // the status, or 0 when there was no answer.
    const auto signIn = [&](const std::string& from, const std::string& email, const std::string& password,
                            const std::string& forwardedFor = {}) {
        std::vector<std::string> args{"-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "20", "--interface",
            from, "--cacert", testCertificates().caFile().string(), "-H", "Content-Type: application/json", "-H",
            "Accept: application/json", "--data", Json{{"email", email}, {"password", password}}.dump()};
        if (!forwardedFor.empty())
            args.insert(args.end(), {"-H", "X-Forwarded-For: " + forwardedFor});
        args.push_back("https://localhost:" + std::to_string(nginx.port) + "/api/auth/login");
        return std::atoi(runProgram("curl", args).second.c_str());
    };
    // The guesser makes up a new forwarded address each time; nginx adds the
    // real one on the right, and that is the one counted.
    int held = 0;
    for (int i = 0; i < 30 && held == 0; ++i) {
        const int status = signIn("127.0.0.2", "nobody" + std::to_string(i) + "@silverbrook.test", "wrong-guess",
            "10.0.0." + std::to_string(i));
        CHECK_MESSAGE((status == 401 || status == 429), status);
        held += status == 429;
    }
    CHECK_EQ(held, 1);
    CHECK_EQ(signIn("127.0.0.2", adminEmail, adminPassword), 429);
    // The owners, from elsewhere, are not held back.
    CHECK_EQ(signIn("127.0.0.3", adminEmail, adminPassword), 200);
    CHECK_EQ(signIn("127.0.0.4", readerEmail, readerPassword), 200);
    CHECK_MESSAGE(service.output().find("from 127.0.0.2") != std::string::npos, service.output());
}

TEST_CASE("forwarded_addresses_from_a_peer_not_trusted_are_ignored")
{
    // Without --trusted-proxy, a desk cannot dodge its waits by naming another
    // address in the header.
    ServerProcess service;
    const Api direct(service.port());
    int held = 0;
    for (int i = 0; i < 30 && held == 0; ++i) {
        const Reply reply = direct.send("POST", "/api/auth/login",
            Json{{"email", "nobody" + std::to_string(i) + "@silverbrook.test"}, {"password", "wrong-guess"}}, "",
            {{"X-Forwarded-For", "10.0.0." + std::to_string(i)}});
        held += reply.status == 429;
    }
    CHECK_EQ(held, 1);
    CHECK(service.output().find("from 10.0.0.") == std::string::npos);
}
