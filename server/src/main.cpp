// silverbrook-server: the Silverbrook Library's JSON API on SQLite or PostgreSQL.
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <thread>

#include "admin_command.h"
#include "backup.h"
#include "crypto.h"
#include "http_server.h"
#include "notice_pass.h"
#include "options.h"
#include "seed.h"
#include "service.h"
#include "tls.h"

int main(int argc, char** argv)
{
    sb::Options options;
    try {
        options = sb::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const sb::OptionsError& e) {
        std::cerr << "silverbrook-server: " << e.what() << "\n" << sb::usage();
        return 2;
    }
    if (options.help) {
        std::cout << sb::usage();
        return 0;
    }
    if (options.version) {
        std::cout << sb::versionText();
        return 0;
    }

    // Block the stop signals before any thread starts, so that they reach only
    // the sigwait() below, which stops the server outside a signal handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    try {
        // Certificate and key first: a wrong file stops the service before it
        // touches its data or listens.
        std::optional<sb::TlsCredentials> tls;
        if (!options.tlsCertificate.empty()) {
            tls = sb::loadTlsCredentials(options.tlsCertificate, options.tlsKey);
            if (!tls->warning.empty())
                std::cerr << "silverbrook-server: warning: " << tls->warning << "\n";
            sb::checkTlsPriorities(options.tlsPriorities);
        }
        sb::initCrypto();
        const sb::DataFolder folder{options.dataDir};
        if (options.command == sb::Options::Command::Admin)
            return sb::runAdminCommand(options, folder, std::cout, std::cerr);
        if (options.command == sb::Options::Command::Backup || options.command == sb::Options::Command::Restore)
            return sb::runBackupCommand(options, folder, std::cout, std::cerr);
        sb::prepareDataFolder(folder, options.database);

        // Every idle peer holds a descriptor: take all the process may have,
        // and accept no more connections than that leaves room for.
        const unsigned long openFiles = sb::raiseOpenFileLimit();
        sb::HttpLimits limits;
        limits.connections
            = static_cast<unsigned>(std::min<unsigned long>(limits.connections, openFiles > 128 ? openFiles - 64 : 64));
        if (options.maxConnections)
            limits.connections = std::min(limits.connections, options.maxConnections);
        limits.connectionsPerAddress = options.connectionsPerAddress;
        // Each request of the workers waits for its hash without a processor:
        // twice as many of them keep the hashing threads busy while the others
        // read and write the database.
        const unsigned hashThreads
            = options.hashThreads ? options.hashThreads : sb::defaultHashThreads(sb::usableProcessors());
        limits.workers = 2 * hashThreads;
        limits.workQueue = options.hashQueue;
        limits.writeWorkers = options.writeThreads;
        limits.writeQueue = options.writeQueue;
        sb::HttpServer server(limits);
        server.trustProxies(sb::TrustedProxies(options.trustedProxies));
        const std::string hostInUrl
            = options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
        const int port = server.bind(options.host, options.port);
        if (port <= 0) {
            std::cerr << "silverbrook-server: cannot listen on " << options.host << ":" << options.port
                      << " (the port is in use or the address is not available here)\n";
            return 1;
        }

        if (tls) {
            server.useTls(std::move(tls->certificatePem), std::move(tls->keyPem), options.tlsPriorities);
            tls.reset();
        }
        sb::ServerState state(folder, (server.tls() ? "https://" : "http://") + hostInUrl + ":" + std::to_string(port),
            options.database, options.databaseTimeout, hashThreads);
        state.sessionIdle = options.sessionIdle;
        state.notices.outbox = folder.outbox();
        state.notices.smtp.url = options.smtp;
        if (const char* password = std::getenv("SILVERBROOK_SMTP_PASSWORD"))
            state.notices.smtp.password = password;
        if (options.demo && sb::seedDemo(state, std::cout))
            std::cout << "Demo library created.\n";
        sb::configureServer(server, state);
        server.start();
        std::cout << "Silverbrook server listening on " << state.listenUrl << "/api/ (data in " << folder.root.string()
                  << (options.database.empty() ? "" : ", library in PostgreSQL") << ")" << std::endl;

        // The notice pass: now, then every hour.
        std::optional<sb::NoticeSchedule> notices(std::in_place, state.database, state.notices, std::chrono::hours(1));

        int received = 0;
        sigwait(&stopSignals, &received);
        server.stop();
        notices.reset();
        std::cout << "Silverbrook server stopped." << std::endl;
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "silverbrook-server: " << e.what() << "\n";
        return 1;
    }
}
