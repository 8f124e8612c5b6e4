// The command line: silverbrook-server [--listen HOST:PORT] [--data DIR] [--demo]
//                                      [--database postgresql://...]
//                                      [--tls-cert FILE --tls-key FILE] [OPTIONS]
//                   silverbrook-server admin --email ADDRESS [--password-file FILE]
//                                      [--name NAME] [--data DIR] [--database URL]
//                   silverbrook-server backup|restore FILE [--data DIR]
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sb {

// GnuTLS's names for what the service offers: TLS 1.3 and 1.2 only, key
// exchanges with forward secrecy and AEAD ciphers, in the server's order (close
// to the usual "intermediate" server profile).
inline constexpr const char* defaultTlsPriorities
    = "SECURE128:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2:-KX-ALL:+ECDHE-RSA:+ECDHE-ECDSA:+DHE-RSA:-CIPHER-ALL:"
      "+AES-128-GCM:+AES-256-GCM:+CHACHA20-POLY1305:-MAC-ALL:+AEAD:%SERVER_PRECEDENCE";

struct Options {
    // What the command does: serve the library, make or reset an administrator,
    // or write the library to an archive or back.
    enum class Command { Serve, Admin, Backup, Restore };
    Command command = Command::Serve;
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
    std::string tlsPriorities = defaultTlsPriorities;
    bool help = false;
    bool version = false;
    // Peers whose X-Forwarded-For is believed (reverse proxies): addresses or
    // ADDRESS/BITS ranges, as given.
    std::vector<std::string> trustedProxies;
    // Connections at once, over all peers (0: what the open-file limit allows)
    // and from one address (IPv6: one /64). Trusted proxies have no cap of their own.
    unsigned maxConnections = 0;
    unsigned connectionsPerAddress = 256;
    // Sign-in, registration and password changes hash on their own threads
    // (0: defaultHashThreads for the processors the server may use); this
    // many such requests may wait before the server answers 503.
    unsigned hashThreads = 0;
    std::size_t hashQueue = 64;
    // A session ends after this long without a request.
    std::chrono::seconds sessionIdle = std::chrono::hours(24 * 30);
    // Notices also go through this SMTP server (smtp://host:port, smtps://...);
    // its password, if any, comes from SILVERBROOK_SMTP_PASSWORD.
    std::string smtp;
    // The longest wait for PostgreSQL: one statement (connecting: at most 5 s).
    std::chrono::seconds databaseTimeout = std::chrono::seconds(10);
    // Database writes that hash no password run on threads of their own.
    unsigned writeThreads = 2;
    std::size_t writeQueue = 256;

    // `admin`: the account to make an administrator (created when missing).
    std::string adminEmail;
    std::string adminName = "Administrator";
    // Empty: the password comes from SILVERBROOK_ADMIN_PASSWORD.
    std::filesystem::path adminPasswordFile;

    // `backup` / `restore`: the archive.
    std::filesystem::path archive;
};

struct OptionsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws OptionsError with a message fit for the user.
Options parseOptions(const std::vector<std::string>& args);
std::string usage();
std::string versionText();
// $XDG_DATA_HOME/silverbrook-server, or ~/.local/share/silverbrook-server.
std::filesystem::path defaultDataDir();

}  // namespace sb
