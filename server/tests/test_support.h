// What the service's tests share: a real server process on 127.0.0.1 with a
// throw-away data folder, and a JSON client for it. The checks themselves come
// from doctest (the plain tests) or QtTest (the contract test).
#pragma once

#include <httplib.h>

#include <filesystem>
#include <map>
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
    const std::filesystem::path& dataDir() const { return m_dataDir; }
    // Everything the server printed so far (stdout and stderr).
    std::string output();
    // Sends SIGTERM and returns the exit status.
    int stop();
    // Starts the server again on the same port with the same data folder (after
    // stop(), or stopping it first).
    void restart();
    bool running() const { return m_pid >= 0; }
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
};

// Runs the server binary with these arguments to completion (for command
// line errors); returns {exit status, output}.
std::pair<int, std::string> runServerToEnd(const std::vector<std::string>& args, int timeoutSeconds = 20);

std::filesystem::path makeTempDir(const std::string& prefix);
std::string serverBinary();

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
        : m_port(port)
    {
    }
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
    int m_port;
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

// A percent-encoded path segment, as the client encodes slugs and keywords.
std::string segment(const std::string& text);
// A tiny valid PNG.
std::string tinyPng();

}  // namespace sbtest
