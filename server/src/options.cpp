/*
 * Turns the words of the command line into an Options value, and refuses what does not fit by
 * throwing OptionsError, which main prints ahead of usage() before it exits with 2. parseOptions
 * takes an optional command word, then walks the other arguments once and hands values that need
 * checks to the helpers above it. Rules that tie options together are tested after the walk, so
 * the options may come in any order. Files and folders named here are only recorded, not opened.
 */
#include "options.h"

#include "smtp_sender.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>

#include "forwarded_for.h"

namespace sb {

namespace {
// Splits at the last colon, because an IPv6 host has colons of its own: [::1]:8000 gives host ::1,
// without the brackets, and port 8000. Both parts are required, so :8000 is refused.
void parseListen(const std::string& value, Options& options)
{
    const auto colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == value.size())
        throw OptionsError("--listen wants HOST:PORT, e.g. 127.0.0.1:8000; got \"" + value + "\"");
    std::string host = value.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const std::string portText = value.substr(colon + 1);
    int port = -1;
    // from_chars stops at the first character that does not fit, so end must be compared to refuse
    // 80x. A minus sign does parse for an int, hence the test for port < 0. Port 0 passes; main
    // builds its URL from the port that bind() returns.
    const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (ec != std::errc() || end != portText.data() + portText.size() || port < 0 || port > 65535)
        throw OptionsError("--listen: \"" + portText + "\" is not a port number (0-65535)");
    options.host = host;
    options.port = port;
}
// Both bounds are included. Empty text, a sign, trailing letters and a number too large for the
// type are all refused, so a caller may narrow the result to unsigned if its max fits.
unsigned long long count(
    const std::string& option, const std::string& text, unsigned long long min, unsigned long long max)
{
    unsigned long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
        throw OptionsError(option + " wants a whole number from " + std::to_string(min) + " to " + std::to_string(max)
            + "; got \"" + text + "\"");
    return value;
}

// "90s", "15m", "12h", "30d", or plain seconds.
std::chrono::seconds duration(const std::string& option, const std::string& text)
{
    // The last character is the unit: 15m gives scale 60 and digits 15, so 900 seconds, while a
    // plain 90 keeps both digits and scale 1. An unknown unit gets scale 1 as well but is refused
    // below, as is empty text.
    const char unit = text.empty() ? '\0' : text.back();
    const long long scale = unit == 'd' ? 86400 : unit == 'h' ? 3600 : unit == 'm' ? 60 : 1;
    const std::string digits = (unit >= '0' && unit <= '9') || text.empty() ? text : text.substr(0, text.size() - 1);
    if (!(unit >= '0' && unit <= '9') && unit != 'd' && unit != 'h' && unit != 'm' && unit != 's')
        throw OptionsError(option + " wants a duration such as 30d, 12h, 15m or 90s; got \"" + text + "\"");
    // The upper bound is 100 years of 365 days in the chosen unit, 36500 for d and 876000 for h,
    // so the product stays within 3153600000 seconds and cannot overflow. The lower bound refuses
    // 0s.
    return std::chrono::seconds(count(option, digits, 1, 100LL * 365 * 86400 / scale) * scale);
}
}  // namespace

// A variable set to nothing counts as unset; used as it is, it would give a path relative to the
// current folder.
std::filesystem::path defaultDataDir()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "silverbrook-server";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "silverbrook-server";
    return std::filesystem::current_path() / "silverbrook-data";
}

namespace {
// A PostgreSQL address as libpq reads it, with no password in it: a password on
// the command line is there for every user of the machine to read.
std::string checkedDatabaseAddress(const std::string& address)
{
    if (address.empty())
        throw OptionsError("--database needs a PostgreSQL address");
    char* error = nullptr;
    // This parses without connecting. The entries hold only what the address itself sets, so a
    // PGPASSWORD in the environment is not mistaken for a password in it.
    PQconninfoOption* options = PQconninfoParse(address.c_str(), &error);
    if (!options) {
        // The text is copied before PQfreemem() releases it. Its final newline goes because main
        // adds one of its own.
        std::string message = error ? error : "cannot read it";
        PQfreemem(error);
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        throw OptionsError("--database: " + message);
    }
    bool password = false;
    // The list ends at an entry with a null keyword. An empty password= passes, as it gives
    // nothing away.
    for (const PQconninfoOption* option = options; option->keyword; ++option)
        password = password || (std::string_view(option->keyword) == "password" && option->val && *option->val);
    PQconninfoFree(options);
    if (password)
        throw OptionsError("--database must not hold the password (anyone on this machine can read a command "
                           "line): put it in PGPASSWORD or ~/.pgpass");
    return address;
}
}  // namespace

std::string versionText()
{
    return std::string("silverbrook-server ") + SILVERBROOK_SERVER_VERSION + "\n";
}

// Only the data folder is worked out at run time, from the caller's environment. The other
// defaults and limits are plain text and must be kept in step by hand with the values the program
// uses.
std::string usage()
{
    return "usage: silverbrook-server [--listen HOST:PORT] [--data DIR] [--demo]\n"
           "                          [--tls-cert FILE --tls-key FILE] [OPTIONS]\n"
           "       silverbrook-server admin --email ADDRESS [--password-file FILE]\n"
           "                          [--name NAME] [--data DIR] [--database URL]\n"
           "       silverbrook-server backup FILE [--data DIR]\n"
           "       silverbrook-server restore FILE [--data DIR]\n"
           "       silverbrook-server --help | --version\n"
           "  --listen HOST:PORT  address to serve on (default 127.0.0.1:8000)\n"
           "  --data DIR          folder for the database, covers and mail outbox\n"
           "                      (default "
        + defaultDataDir().string()
        + ")\n"
          "  --database URL      keep the library in PostgreSQL (libpq's connection\n"
          "                      string or postgresql:// URL) instead of SQLite in the\n"
          "                      data folder; the password comes from PGPASSWORD or\n"
          "                      ~/.pgpass, never from the command line\n"
          "  --database-timeout T  the longest wait for PostgreSQL, per statement\n"
          "                      (default 10s; connecting waits at most 5s); past\n"
          "                      it, and while it cannot be reached, requests are\n"
          "                      answered 503 with Retry-After\n"
          "  --demo              fill an empty database with demo books and accounts\n"
          "  --tls-cert FILE     serve HTTPS with this certificate (PEM, then any\n"
          "                      intermediate certificates); needs --tls-key\n"
          "  --tls-key FILE      the certificate's private key (PEM, unencrypted)\n"
          "  --hash-threads N    threads that hash passwords, at idle priority\n"
          "                      (default: half the processors the server may run\n"
          "                      on, 1 or 2)\n"
          "  --hash-queue N      sign-ins that may wait for them before the server\n"
          "                      answers 503 (default 64)\n"
          "  --session-idle T    end a session unused for T: 30d, 12h, 15m, 90s\n"
          "                      (default 30d)\n"
          "  --write-threads N   threads for book saves and other writes that hash\n"
          "                      no password (default 2)\n"
          "  --write-queue N     such writes that may wait before the server answers\n"
          "                      503 (default 256)\n"
          "  --trusted-proxy A   believe X-Forwarded-For from this peer (a reverse\n"
          "                      proxy): an address or ADDRESS/BITS; repeatable.\n"
          "                      The client is the right-most address not trusted\n"
          "  --max-connections N connections at once (default: what the open-file\n"
          "                      limit allows, at most 10000)\n"
          "  --connections-per-address N\n"
          "                      connections at once from one address (IPv6: one\n"
          "                      /64), at most a quarter of the above (default 256);\n"
          "                      trusted proxies are not capped\n"
          "  --tls-priorities S  GnuTLS priority string for HTTPS (default: TLS 1.3\n"
          "                      and 1.2, forward-secret AEAD suites, server's order)\n"
          "  --smtp URL          send notices through this SMTP server as well as to\n"
          "                      the outbox: smtp://HOST:PORT or smtps://USER@HOST;\n"
          "                      the password comes from SILVERBROOK_SMTP_PASSWORD\n"
          "  --version           print the version and exit\n"
          "\n"
          "admin: make ADDRESS an administrator, creating the account when there is\n"
          "none, and set its password; its sessions end and its failed sign-ins are\n"
          "forgotten. The way back in when nobody can administer the library.\n"
          "  --email ADDRESS     the account\n"
          "  --password-file F   a file holding the password (one line); without it\n"
          "                      the password comes from SILVERBROOK_ADMIN_PASSWORD\n"
          "  --name NAME         the name of a new account (default Administrator)\n"
          "  --data, --database  the library, as when serving\n"
          "\n"
          "backup FILE: write the whole library (database and covers) to one archive,\n"
          "while the service may keep serving. restore FILE: check such an archive\n"
          "and unpack it into the data folder, which must be empty; a damaged or\n"
          "foreign file is refused and nothing is written.\n";
}

Options parseOptions(const std::vector<std::string>& args)
{
    Options options;
    // Set before the walk so that --data replaces it. When an option is repeated the last value
    // counts, except for --trusted-proxy, which collects them.
    options.dataDir = defaultDataDir();
    std::size_t first = 0;
    // A command word counts only as the first argument; in --demo admin it is refused as unknown.
    if (!args.empty() && args[0] == "admin") {
        options.command = Options::Command::Admin;
        first = 1;
    } else if (!args.empty() && (args[0] == "backup" || args[0] == "restore")) {
        options.command = args[0] == "backup" ? Options::Command::Backup : Options::Command::Restore;
        // A name that starts with -- is taken for an option where the archive belongs; a file
        // really called that can be given as ./--name.
        if (args.size() < 2 || args[1].empty() || args[1].rfind("--", 0) == 0)
            throw OptionsError(args[0] + " needs the archive: silverbrook-server " + args[0] + " FILE");
        options.archive = args[1];
        first = 2;
    }
    const bool archiving = options.command == Options::Command::Backup || options.command == Options::Command::Restore;
    const bool admin = options.command == Options::Command::Admin;
    for (std::size_t i = first; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        // Only the first = splits, so --database=host=db gives the value host=db. --data= gives a
        // value that is present but empty, which is why several branches test for that.
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        // Moves i past a value that stands in the next argument, so a branch must call it just
        // once; a second call would swallow the following option.
        auto value = [&]() -> std::string {
            if (inlineValue)
                return *inlineValue;
            if (i + 1 >= args.size())
                throw OptionsError(arg + " needs a value");
            return args[++i];
        };
        if (arg == "--listen") {
            // This option, --data and --database are matched before the command is looked at, so
            // admin, backup and restore accept them here too.
            parseListen(value(), options);
        } else if (arg == "--data") {
            const std::string dir = value();
            if (dir.empty())
                throw OptionsError("--data needs a folder");
            options.dataDir = dir;
        } else if (arg == "--database") {
            options.database = checkedDatabaseAddress(value());
        } else if (admin && arg == "--email") {
            // The command is part of the condition: when serving, --email matches no branch and is
            // refused as unknown.
            options.adminEmail = value();
        } else if (admin && arg == "--name") {
            options.adminName = value();
        } else if (admin && arg == "--password-file") {
            const std::string file = value();
            if (file.empty())
                throw OptionsError("--password-file needs a file");
            options.adminPasswordFile = file;
        } else if (archiving && arg != "--help" && arg != "-h") {
            // Refuses whatever backup and restore have not matched yet, as the next branch does
            // for admin, so apart from help the branches further down apply to serving alone. An
            // option meant for a command must be matched above this point.
            throw OptionsError(args[0] + ": unknown argument \"" + args[i] + "\"");
        } else if (admin && arg != "--help" && arg != "-h") {
            throw OptionsError("admin: unknown argument \"" + args[i] + "\"");
        } else if (arg == "--database-timeout") {
            options.databaseTimeout = duration(arg, value());
        } else if (arg == "--tls-cert" || arg == "--tls-key") {
            // Both options share this branch; the conditional below yields one of the two members
            // itself, and the assignment goes to it.
            const std::string file = value();
            if (file.empty())
                throw OptionsError(arg + " needs a file");
            (arg == "--tls-cert" ? options.tlsCertificate : options.tlsKey) = file;
        } else if (arg == "--hash-threads") {
            // Zero cannot be given, since main reads it as not chosen. main runs two workers for
            // each hash thread, so 64 here means 128 workers.
            options.hashThreads = static_cast<unsigned>(count(arg, value(), 1, 64));
        } else if (arg == "--hash-queue") {
            options.hashQueue = count(arg, value(), 0, 100000);
        } else if (arg == "--session-idle") {
            options.sessionIdle = duration(arg, value());
        } else if (arg == "--write-threads") {
            options.writeThreads = static_cast<unsigned>(count(arg, value(), 1, 64));
        } else if (arg == "--write-queue") {
            options.writeQueue = count(arg, value(), 0, 100000);
        } else if (arg == "--trusted-proxy") {
            const std::string proxy = value();
            // The parsed range is only a check; the text is kept, and main builds TrustedProxies
            // from the texts.
            if (!AddressRange::parse(proxy))
                throw OptionsError(
                    "--trusted-proxy wants an IP address or ADDRESS/BITS, e.g. 127.0.0.1; got \"" + proxy + "\"");
            options.trustedProxies.push_back(proxy);
        } else if (arg == "--max-connections") {
            // This can only lower the number: main takes the smaller of it and what the open-file
            // limit allows.
            options.maxConnections = static_cast<unsigned>(count(arg, value(), 4, 1000000));
        } else if (arg == "--smtp") {
            options.smtp = value();
            if (options.smtp.rfind("smtp://", 0) != 0 && options.smtp.rfind("smtps://", 0) != 0)
                throw OptionsError("--smtp wants smtp://HOST:PORT or smtps://HOST:PORT; got \"" + options.smtp + "\"");
            // The message does not quote the URL, so it does not print the password.
            if (urlHoldsPassword(options.smtp))
                throw OptionsError("--smtp must not hold the password (anyone on this machine can read a command "
                                   "line): put it in SILVERBROOK_SMTP_PASSWORD");
        } else if (arg == "--connections-per-address") {
            options.connectionsPerAddress = static_cast<unsigned>(count(arg, value(), 1, 1000000));
        } else if (arg == "--tls-priorities") {
            options.tlsPriorities = value();
            // Only emptiness is tested here; main passes the string to checkTlsPriorities() when a
            // certificate is given.
            if (options.tlsPriorities.empty())
                throw OptionsError("--tls-priorities needs a GnuTLS priority string");
        } else if (arg == "--demo" && !inlineValue) {
            // A flag takes no value: --demo=yes fails the condition and ends as an unknown
            // argument.
            options.demo = true;
        } else if ((arg == "--help" || arg == "-h") && !inlineValue) {
            // The walk goes on, so a bad argument after --help is still reported. With admin, help
            // also lifts the need for --email.
            options.help = true;
        } else if (arg == "--version" && !inlineValue) {
            options.version = true;
        } else {
            throw OptionsError("unknown argument \"" + args[i] + "\"");
        }
    }
    if (admin && options.adminEmail.empty() && !options.help)
        throw OptionsError("admin needs --email: the account to make an administrator");
    // The two sides differ exactly when one of the pair is missing. main relies on this, as it
    // looks at the certificate alone to decide whether to serve HTTPS.
    if (options.tlsCertificate.empty() != options.tlsKey.empty()) {
        throw OptionsError(
            std::string(options.tlsKey.empty() ? "--tls-cert needs --tls-key" : "--tls-key needs --tls-cert")
            + ": give both to serve HTTPS, or neither to serve HTTP");
    }
    return options;
}

}  // namespace sb
