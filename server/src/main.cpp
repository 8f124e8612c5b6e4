// silverbrook-server: the Silverbrook Library's JSON API on SQLite.
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "crypto.h"
#include "http_server.h"
#include "options.h"
#include "seed.h"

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

    // Block the stop signals before any thread starts, so that only the waiting
    // thread below receives them and can stop the server outside a signal handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    try {
        sb::initCrypto();
        const sb::DataFolder folder{options.dataDir};
        sb::prepareDataFolder(folder);

        const std::string hostInUrl
            = options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
        httplib::Server server;
        // SILVERBROOK_SERVER_BASELINE=1 serves with cpp-httplib's defaults so that
        // the benchmark can show what the tuning is worth.
        const char* baseline = std::getenv("SILVERBROOK_SERVER_BASELINE");
        const bool tuned = !(baseline && std::string(baseline) == "1");
        if (!tuned)
            std::cout << "Benchmark baseline: cpp-httplib defaults, not for normal use.\n";
        sb::configureTransport(server, tuned);
        int port = options.port;
        if (port == 0) {
            port = server.bind_to_any_port(options.host);
        } else if (!server.bind_to_port(options.host, port)) {
            port = -1;
        }
        if (port > 0)
            sb::widenListenBacklog();
        if (port <= 0) {
            std::cerr << "silverbrook-server: cannot listen on " << options.host << ":" << options.port
                      << " (the port is in use or the address is not available here)\n";
            return 1;
        }

        sb::ServerState state(folder, "http://" + hostInUrl + ":" + std::to_string(port));
        if (options.demo && sb::seedDemo(state, std::cout))
            std::cout << "Demo library created.\n";
        sb::configureServer(server, state);

        std::thread([&server, stopSignals] {
            int received = 0;
            sigwait(&stopSignals, &received);
            // stop() before the accept loop runs would leave accept() blocked for good.
            while (!server.is_running())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            server.stop();
        }).detach();

        std::cout << "Silverbrook server listening on " << state.listenUrl << "/api/ (data in " << folder.root.string()
                  << ")" << std::endl;
        const bool clean = server.listen_after_bind();
        std::cout << "Silverbrook server stopped." << std::endl;
        return clean ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "silverbrook-server: " << e.what() << "\n";
        return 1;
    }
}
