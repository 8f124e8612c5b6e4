#include "http_server.h"

#include <sys/socket.h>

#include <atomic>
#include <system_error>

#include "routes.h"
#include "schema.h"

namespace sb {

void prepareDataFolder(const DataFolder& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const bool fresh = !fs::exists(folder.root, error);
    for (const auto& dir : {folder.root, folder.storage(), folder.covers(), folder.outbox()}) {
        fs::create_directories(dir, error);
        if (error || !fs::is_directory(dir))
            throw std::runtime_error("cannot use data folder " + folder.root.string() + ": cannot create "
                + dir.string() + (error ? " (" + error.message() + ")" : ""));
    }
    // The folder holds password hashes and reset mail: keep it to ourselves.
    if (fresh)
        fs::permissions(folder.root, fs::perms::owner_all, error);
    fs::permissions(folder.outbox(), fs::perms::owner_all, error);
    try {
        Connection db(folder.database());
        createSchema(db);
    } catch (const std::exception& e) {
        throw std::runtime_error("cannot use data folder " + folder.root.string() + ": " + e.what());
    }
}

namespace {
const char* defaultMessage(int status)
{
    switch (status) {
    case 400:
        return "Bad request.";
    case 401:
        return "Unauthenticated.";
    case 403:
        return "Forbidden.";
    case 404:
        return "Not found.";
    case 405:
        return "Method not allowed.";
    case 413:
        return "The request is too large.";
    case 414:
        return "The request URI is too long.";
    default:
        return status >= 500 ? "Something went wrong on the server." : "The request failed.";
    }
}
}  // namespace

namespace {
std::atomic<int> listeningSocket{-1};
}

void configureTransport(httplib::Server& server, bool tuned)
{
    // Replaces cpp-httplib's default options, which add SO_REUSEPORT: with it a
    // second server on the same port would start "successfully" and share the
    // traffic instead of reporting the busy port.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listeningSocket = sock;
    });
    if (tuned) {
        // Without TCP_NODELAY small replies wait on delayed ACKs (~40 ms each); with
        // the default limit of 5 requests per connection, clients reconnect often.
        server.set_tcp_nodelay(true);
        server.set_keep_alive_max_count(100000);
    } else {
        useCompressibleJsonType();
    }
    server.set_payload_max_length(maxRequestBytes);
    server.new_task_queue = [] { return new httplib::ThreadPool(workerThreads); };
}

void widenListenBacklog()
{
    if (const int sock = listeningSocket.load(); sock >= 0)
        ::listen(sock, listenBacklog);
}

void configureServer(httplib::Server& server, ServerState& state)
{
    // A request without Content-Length or Transfer-Encoding has no body, and the
    // client sends sign-out, returns and deletes that way. cpp-httplib 0.11 instead
    // waits for a body until its read time-out and answers 400, so such requests
    // are given the explicit length 0 before routing. (The request object is the
    // server's own, not const; the handler only sees it as const.)
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        if (!req.has_header("Content-Length") && !req.has_header("Transfer-Encoding"))
            const_cast<httplib::Request&>(req).headers.emplace("Content-Length", "0");
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // Every failure reply is JSON with "meta": {"message"}, also those that
    // cpp-httplib makes itself (unknown path, body too large).
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            sendMessage(res, res.status, defaultMessage(res.status));
        return httplib::Server::HandlerResponse::Handled;
    }));
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        sendMessage(res, 500, defaultMessage(500));
    });

    Router router(server, state);
    addAuthRoutes(router);
    addBookRoutes(router);
    addCatalogRoutes(router);
    addUserRoutes(router);
    addLendRoutes(router);

    server.set_file_extension_and_mimetype_mapping("webp", "image/webp");
    server.set_mount_point("/storage", state.data.storage().string());
}

}  // namespace sb
