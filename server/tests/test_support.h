// What the service's tests share: a real server process on 127.0.0.1 with a
// throw-away data folder, and a JSON client for it. The checks themselves come
// from doctest (the plain tests) or QtTest (the contract test).
#pragma once

#include <httplib.h>

#include "database.h"

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace sbtest {

using Json = nlohmann::ordered_json;

// ---- the server under test ----

struct ServerOptions {
    bool demo = true;
    std::vector<std::string> extraArgs;
    std::map<std::string, std::string> env;
    // Both set: the server serves HTTPS with this certificate and key.
    std::filesystem::path tlsCertificate;
    std::filesystem::path tlsKey;
};

inline const std::string adminEmail = "admin@silverbrook.test";
inline const std::string adminPassword = "admin-secret-1";
inline const std::string readerEmail = "reader@silverbrook.test";
inline const std::string readerPassword = "reader-secret-1";

class ServerProcess {
public:
    // Starts silverbrook-server on a free loopback port with a fresh data
    // folder and waits until it listens. Demo passwords come from the
    // environment variables above unless `env` says otherwise.
    explicit ServerProcess(ServerOptions options = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;

    int port() const { return m_port; }
    bool tls() const { return !m_options.tlsCertificate.empty(); }
    // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT".
    std::string origin() const;
    const std::filesystem::path& dataDir() const { return m_dataDir; }
    // Everything the server printed so far (stdout and stderr).
    std::string output();
    // A connection of the test's own to the server's store (SQLite file or PostgreSQL).
    std::unique_ptr<sb::Connection> openStore() const;
    // Sends SIGTERM and returns the exit status.
    int stop();
    // Ends the process at once (SIGKILL), as a crash or a pulled plug would.
    void kill();
    // On PostgreSQL: the server's database (libpq's connection string); else empty.
    const std::string& database() const { return m_database; }
    // Starts the server again on the same port with the same data folder (after
    // stop(), or stopping it first).
    void restart();
    bool running() const { return m_pid >= 0; }
    pid_t pid() const { return m_pid; }
    // Freezes the process (SIGSTOP) and lets it go on (SIGCONT): connections are
    // still accepted by the system, answers wait until it goes on.
    void pause();
    void resume();

private:
    void launch(const std::string& listen);
    void readUntil(const std::string& marker);
    ServerOptions m_options;
    pid_t m_pid = -1;
    int m_outFd = -1;
    int m_port = 0;
    std::string m_output;
    std::filesystem::path m_dataDir;
    std::string m_database;  // on PostgreSQL: the server's database
};

// Runs the server binary with these arguments to completion (for command
// line errors); returns {exit status, output}.
std::pair<int, std::string> runServerToEnd(const std::vector<std::string>& args, int timeoutSeconds = 20);

std::filesystem::path makeTempDir(const std::string& prefix);
std::string serverBinary();
// Runs a program (found on PATH) to completion; returns {exit status, output}.
std::pair<int, std::string> runProgram(const std::string& program, const std::vector<std::string>& args);

// A program run in the background for a test (a proxy, say); it gets SIGTERM
// when the object goes.
class BackgroundProgram {
public:
    BackgroundProgram(const std::string& program, const std::vector<std::string>& args);
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    bool running();
    // Everything it printed so far (stdout and stderr).
    std::string output();

private:
    pid_t m_pid = -1;
    int m_outFd = -1;
    std::string m_output;
};

// A loopback port that was free a moment ago.
int freePort();

// ---- a throw-away PostgreSQL ----

// A throw-away PostgreSQL cluster (scripts/scratch-postgres): the one the test
// command started for all tests, named by SILVERBROOK_TEST_POSTGRES (its folder),
// or else one of this object's own, stopped and removed when the object goes
// (connections to it must be closed by then).
class ScratchCluster {
public:
    // Own: always a cluster of this object's own (one a test may stop or freeze).
    enum class Kind { Shared, Own };
    explicit ScratchCluster(Kind kind = Kind::Shared);
    ~ScratchCluster();
    ScratchCluster(const ScratchCluster&) = delete;

    // libpq's connection string for a database of the cluster.
    std::string address(const std::string& database = "postgres") const;
    // Creates an empty database of a name no other test process uses and gives
    // its connection string.
    std::string freshDatabase();
    // A cluster of the test's own only: stop its server and start it again
    // (scratch-postgres down/up), or stall every process of it (freeze/thaw).
    void down() { control("down"); }
    void up() { control("up"); }
    void freeze() { control("freeze"); }
    void thaw() { control("thaw"); }

private:
    void control(const std::string& action);
    std::filesystem::path m_ownDir;  // empty: the test command's cluster
    std::string m_address;  // without a database name
};

// The cluster the tests of this process share, started on first use.
ScratchCluster& sharedCluster();
// Whether the service's tests run on PostgreSQL, in the cluster the test command
// started (SILVERBROOK_TEST_POSTGRES, set for the second run of each suite),
// rather than SQLite.
bool onPostgres();
// Waits until something accepts connections on 127.0.0.1:port; false after `timeoutMs`.
bool waitForListener(int port, int timeoutMs = 10000);

// ---- throw-away certificates ----

// A certificate authority of its own and server certificates signed by it,
// made with `openssl` in a temporary folder that goes when the object goes.
// Every server certificate here shares one key, serverKey().
class TestCertificates {
public:
    TestCertificates();
    ~TestCertificates();
    TestCertificates(const TestCertificates&) = delete;

    const std::filesystem::path& dir() const { return m_dir; }
    // The authority's certificate: the CA file a client trusts.
    std::filesystem::path caFile() const { return m_dir / "ca.pem"; }
    // The authority's own key (a valid key that belongs to no server certificate).
    std::filesystem::path caKey() const { return m_dir / "ca.key"; }
    std::filesystem::path serverKey() const { return m_dir / "server.key"; }
    // For 127.0.0.1 and localhost.
    std::filesystem::path serverCertificate() const { return m_dir / "server.pem"; }
    // For wrong.example only: a name mismatch on 127.0.0.1 or localhost.
    std::filesystem::path wrongNameCertificate() const { return m_dir / "wrong-name.pem"; }
    // For 127.0.0.1 and localhost, valid 1-2 January 2020 only.
    std::filesystem::path expiredCertificate() const { return m_dir / "expired.pem"; }

private:
    void sign(const std::string& name, const std::string& altNames, const std::string& from, const std::string& until);
    std::filesystem::path m_dir;
};

// One set for all tests of an executable, made on first use.
const TestCertificates& testCertificates();

// ---- the JSON client ----

struct Reply {
    int status = 0;
    Json body;
    httplib::Headers headers;
    std::string raw;
    std::string header(const std::string& name) const
    {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
    // The message the client shows for a 422: the first message of the first field.
    std::string firstError() const;
    std::string firstErrorField() const;
};

class Api {
public:
    explicit Api(int port)
        : m_origin("http://127.0.0.1:" + std::to_string(port))
    {
    }
    // `origin` is "https://host:port" or "http://host:port"; over https the
    // server's certificate must verify against `caFile` (empty: the system's).
    Api(std::string origin, std::filesystem::path caFile)
        : m_origin(std::move(origin))
        , m_caFile(std::move(caFile))
    {
    }
    // A client for the server under test, over HTTPS trusting the test authority when it serves TLS.
    explicit Api(const ServerProcess& server);
    Reply get(const std::string& path, const std::string& token = {}) const;
    Reply del(const std::string& path, const std::string& token = {}) const;
    Reply post(const std::string& path, const Json& body, const std::string& token = {}) const;
    Reply put(const std::string& path, const Json& body, const std::string& token = {}) const;
    Reply postForm(
        const std::string& path, const httplib::MultipartFormDataItems& items, const std::string& token = {}) const;
    Reply send(const std::string& method, const std::string& path, const std::optional<Json>& body,
        const std::string& token, const httplib::Headers& extraHeaders = {}) const;

    // Signs in and returns the token (fails the test when it cannot).
    std::string login(const std::string& email, const std::string& password) const;
    // Registers a reader with a unique e-mail, signs in and returns {token, user id}.
    std::pair<std::string, std::int64_t> newReader(const std::string& name = "Test Reader") const;

private:
    httplib::Client client() const;
    std::string m_origin;
    std::filesystem::path m_caFile;
};

// One demo server for all tests of an executable, started on first use, and
// the tokens of its two demo accounts.
ServerProcess& server();
Api api();
const std::string& adminToken();
const std::string& readerToken();

// Sends `request` as written on a new connection and returns the status code
// of the answer (0 when there is none).
int rawStatus(int port, const std::string& request);
// The same, returning what came back up to the end of its first line (or the connection's end).
std::string rawAnswer(int port, const std::string& request);

// The date `days` from today (UTC) as the client's date fields send it:
// "YYYY-MM-DD 00:00:00.000"; dateFromToday(0, false) gives "YYYY-MM-DD".
std::string dateFromToday(int days, bool asClientSends = true);

// A percent-encoded path segment, as the client encodes slugs and keywords.
std::string segment(const std::string& text);
// A tiny valid PNG.
std::string tinyPng();
// Small whole pictures of the other accepted kinds, encoded by their libraries.
std::string tinyJpeg();
// A flat grey JPEG of that size.
std::string grayJpeg(int width, int height);
std::string tinyWebp();

}  // namespace sbtest
