// The HTTP transport: libmicrohttpd with a small pool of event-driven threads.
// A connection costs a thread only while its request is being handled, so idle
// and slow peers cannot starve the others; headers and bodies are bounded, and
// a connection that stays silent is closed.
#pragma once

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "address_cap.h"
#include "forwarded_for.h"
#include "http_types.h"
#include "work_pool.h"

struct MHD_Daemon;

namespace sb {

using HttpHandler = std::function<void(HttpRequest&, HttpResponse&)>;

// Where a route's handler runs: on the event loop that read the request, or,
// for slow work, on a bounded worker pool while the connection waits aside.
// Requests that hash a password (Workers) and other slow writes such as book
// saves with a cover to decode (Writes) have pools of their own, so that a
// flood of sign-ins cannot turn the administrator's saves away.
enum class RunsOn { EventLoop, Workers, Writes };

struct HttpLimits {
    unsigned threads = 4;  // event loops; each handles many connections
    unsigned connections = 10000;  // lowered to what the open-file limit allows
    // From one address (IPv6: one /64), so that one peer cannot hold every
    // slot; trusted proxies are exempt. Kept to at most a quarter of the above.
    unsigned connectionsPerAddress = 256;
    unsigned idleTimeoutSeconds = 30;  // a connection silent this long is closed
    std::size_t memoryPerConnection = 64 * 1024;  // caps the request line and headers
    std::size_t maxBodyBytes = 6 * 1024 * 1024;  // a cover of 5 MiB plus the form's other fields
    int listenBacklog = 1024;
    unsigned workers = 2;  // threads for RunsOn::Workers
    std::size_t workQueue = 64;  // slow requests that may wait for a worker; past that, 503
    unsigned writeWorkers = 2;  // threads for RunsOn::Writes
    std::size_t writeQueue = 256;
};

class HttpServer {
public:
    explicit HttpServer(HttpLimits limits = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Routes are tried in the order added; `pattern` must match the whole path.
    void route(
        const std::string& method, const std::string& pattern, HttpHandler handler, RunsOn runsOn = RunsOn::EventLoop);
    // Answers requests that no route takes (unknown path or method).
    void setFallback(HttpHandler handler) { m_fallback = std::move(handler); }

    // Binds the listening socket; port 0 picks a free one. Returns the port,
    // or throws with a message for the user when the address cannot be used.
    int bind(const std::string& host, int port);
    // Serves HTTPS with this certificate chain and key (PEM text) once started;
    // call before start(). A plain HTTP request to such a server gets no answer.
    // `priorities` is a GnuTLS priority string (checked by start()).
    void useTls(std::string certificatePem, std::string keyPem, std::string priorities);
    // Peers whose X-Forwarded-For names the client (HttpRequest::clientAddress).
    void trustProxies(TrustedProxies proxies) { m_proxies = std::move(proxies); }
    bool tls() const { return !m_certificatePem.empty(); }
    // Starts serving on the bound socket; returns at once.
    void start();
    // Stops accepting, finishes the requests in hand and closes every connection.
    void stop();

    // Runs the matching handler (or the fallback) for a complete request.
    void dispatch(HttpRequest& request, HttpResponse& response) const;
    const HttpLimits& limits() const { return m_limits; }

    struct Route {
        std::string method;
        std::regex pattern;
        HttpHandler handler;
        RunsOn runsOn = RunsOn::EventLoop;
    };
    // The route that takes the request, with its captures set; nullptr for the fallback.
    const Route* match(HttpRequest& request) const;
    WorkPool* workers(RunsOn runsOn) const
    {
        return runsOn == RunsOn::Writes ? m_writers.get() : runsOn == RunsOn::Workers ? m_workers.get() : nullptr;
    }
    const TrustedProxies& proxies() const { return m_proxies; }
    AddressCap& addressCap() { return m_addressCap; }
    const HttpHandler& fallback() const { return m_fallback; }

private:
    HttpLimits m_limits;
    std::vector<Route> m_routes;
    HttpHandler m_fallback;
    std::string m_certificatePem;
    std::string m_keyPem;
    std::string m_priorities;
    TrustedProxies m_proxies;
    AddressCap m_addressCap;
    int m_socket = -1;
    MHD_Daemon* m_daemon = nullptr;
    std::unique_ptr<WorkPool> m_workers;
    std::unique_ptr<WorkPool> m_writers;
};

// Raises the soft limit of open files to the hard one, so that a thousand idle
// peers do not run the process out of descriptors; returns the new soft limit.
unsigned long raiseOpenFileLimit();

}  // namespace sb
