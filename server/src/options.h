// The command line: silverbrook-server [--listen HOST:PORT] [--data DIR] [--demo]
//                                      [--database postgresql://...]
//                                      [--tls-cert FILE --tls-key FILE]
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sb {

struct Options {
    std::string host = "127.0.0.1";
    int port = 8000;  // 0 picks a free port (tests use it)
    std::filesystem::path dataDir;
    // Empty: the SQLite file in the data folder. Else libpq's connection string or
    // URL of a PostgreSQL database, which holds no password (the environment or
    // ~/.pgpass gives it).
    std::string database;
    bool demo = false;
    // Both set: serve HTTPS with this certificate (chain) and key, PEM files.
    std::filesystem::path tlsCertificate;
    std::filesystem::path tlsKey;
    bool help = false;
    // Sign-in, registration and password changes hash on their own threads;
    // this many may wait for one before the server answers 503.
    unsigned hashThreads = 2;
    std::size_t hashQueue = 64;
    // A session ends after this long without a request.
    std::chrono::seconds sessionIdle = std::chrono::hours(24 * 30);
};

struct OptionsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws OptionsError with a message fit for the user.
Options parseOptions(const std::vector<std::string>& args);
std::string usage();
// $XDG_DATA_HOME/silverbrook-server, or ~/.local/share/silverbrook-server.
std::filesystem::path defaultDataDir();

}  // namespace sb
