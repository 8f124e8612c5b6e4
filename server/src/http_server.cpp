/*
 * Carries HTTP requests from libmicrohttpd (MHD) to the route handlers and their answers back. MHD
 * calls onRequest several times per request: first with the head, then with pieces of the body,
 * then once more to get the answer; an Exchange kept in MHD's slot holds the state between calls,
 * and onCompleted frees it. Handlers of fast routes run right there on the event loop, while slow
 * ones go to a worker pool with the connection suspended until the answer is written. The set-up
 * order is routes, proxies and useTls(), then bind(), then start(); stop() closes the pools before
 * the daemon.
 */
#include "http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace sb {

namespace {

std::string lowerCase(std::string text)
{
    // Only A to Z change, whatever the locale, so bytes of other alphabets pass through untouched.
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

// What one request gathers between MHD's calls: its head, then its body.
struct Exchange {
    HttpRequest request;
    // Owned here and set only for multipart bodies; without it the body is gathered raw in
    // request.body.
    MHD_PostProcessor* form = nullptr;
    // Points into request.parts. Adding to a multimap does not move its elements, so the pointer
    // stays valid as further parts arrive.
    FormPart* currentPart = nullptr;
    std::size_t received = 0;
    bool tooLarge = false;
    bool malformed = false;
    // A request handed to the workers: its connection is suspended until the
    // answer is ready, then MHD calls onRequest again to send it.
    bool handedOver = false;
    // Written by the worker while the connection is suspended and read by the event loop only
    // after it is resumed, so the two do not touch it at the same time.
    HttpResponse answer;

    ~Exchange()
    {
        if (form)
            MHD_destroy_post_processor(form);
    }
};

MHD_Result collectHeader(void* cls, MHD_ValueKind, const char* key, const char* value)
{
    // Names are stored in lower case because HttpRequest::header() looks them up that way. emplace
    // keeps the first value when a name is repeated.
    static_cast<HttpRequest*>(cls)->headers.emplace(lowerCase(key), value ? value : "");
    return MHD_YES;
}

MHD_Result collectQuery(void* cls, MHD_ValueKind, const char* key, const char* value)
{
    static_cast<HttpRequest*>(cls)->query.emplace(key, value ? value : "");
    return MHD_YES;
}

// Called with consecutive pieces of each part; a piece at offset 0 starts a new part.
MHD_Result collectPart(void* cls, MHD_ValueKind, const char* key, const char* fileName, const char* contentType,
    const char*, const char* data, std::uint64_t offset, std::size_t size)
{
    auto* exchange = static_cast<Exchange*>(cls);
    // A long part arrives in several calls: with 100 KB sent in pieces, the call at offset 0
    // creates the part and the later ones append to it. Two parts of the same name stay separate
    // entries, because each starts again at offset 0.
    if (offset == 0 || !exchange->currentPart) {
        auto it = exchange->request.parts.emplace(
            key ? key : "", FormPart{std::string(), fileName ? fileName : "", contentType ? contentType : ""});
        exchange->currentPart = &it->second;
    }
    exchange->currentPart->content.append(data, size);
    return MHD_YES;
}

// Builds the MHD reply and queues it. MHD counts references to a reply: queueing takes one, and
// MHD_destroy_response gives up ours, so the reply lives until it is sent, or goes at once if
// queueing failed.
MHD_Result send(MHD_Connection* connection, const HttpResponse& response)
{
    MHD_Response* reply = nullptr;
    if (response.fileBody) {
        // The descriptor changes owner only if the reply was made; otherwise FileBody keeps it and
        // closes it. After the hand-over fd() is -1, so the same response cannot be sent twice.
        reply = MHD_create_response_from_fd64(response.fileBody->size(), response.fileBody->fd());
        if (reply)
            response.fileBody->handOver();  // closed by the library with the reply
    } else {
        // The copy is needed because the response may be a local of onRequest that is gone before
        // MHD has sent the bytes.
        reply = MHD_create_response_from_buffer(
            response.body.size(), const_cast<char*>(response.body.data()), MHD_RESPMEM_MUST_COPY);
    }
    if (!reply)
        return MHD_NO;
    MHD_add_response_header(reply, MHD_HTTP_HEADER_CONTENT_TYPE, response.contentType.c_str());
    // Every reply is what its type says: a browser must not guess otherwise
    // (an uploaded "picture" that is really HTML).
    MHD_add_response_header(reply, "X-Content-Type-Options", "nosniff");
    for (const auto& [name, value] : response.headers)
        MHD_add_response_header(reply, name.c_str(), value.c_str());
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(response.status), reply);
    MHD_destroy_response(reply);
    return queued;
}

HttpResponse failure(int status, const char* message)
{
    // The message goes into the JSON as it is, without escaping, so it must not contain quotes,
    // backslashes or control characters.
    HttpResponse response;
    response.status = status;
    response.body = std::string(R"({"meta":{"message":")") + message + "\"}}";
    return response;
}

// Says the limit, so that whoever sent too much knows how much is taken.
HttpResponse tooLarge(std::size_t maxBodyBytes)
{
    // A limit of 6291456 bytes is exactly 6 MiB and is shown so. 1572864 bytes give mib = 1, which
    // does not multiply back to the limit, so the text says 1536 KiB.
    const std::size_t mib = maxBodyBytes / (1024 * 1024);
    const std::string limit = mib * 1024 * 1024 == maxBodyBytes ? std::to_string(mib) + " MiB"
                                                                : std::to_string(maxBodyBytes / 1024) + " KiB";
    return failure(413, ("The request is too large (the library takes at most " + limit + ").").c_str());
}

// The peer's address as text: an IPv4 address, or an IPv6 one without its port.
std::string clientAddress(MHD_Connection* connection)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    return info ? addressText(info->client_addr) : std::string();
}

MHD_Result admitPeer(void* cls, const sockaddr* peer, socklen_t)
{
    // MHD asks this before it takes a connection up, and MHD_NO closes it. Counting is left to
    // onConnection, which hears of both the start and the end.
    auto* server = static_cast<HttpServer*>(cls);
    return server->addressCap().admits(peer, server->proxies()) ? MHD_YES : MHD_NO;
}

void onConnection(void* cls, MHD_Connection* connection, void** socketContext, MHD_ConnectionNotificationCode code)
{
    auto* server = static_cast<HttpServer*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        // The key that opened() returned is kept with the socket, so that closed() gets the very
        // same one when the connection ends. An empty key stores nothing, and closed() is then not
        // called.
        std::string key = server->addressCap().opened(info ? info->client_addr : nullptr, server->proxies());
        *socketContext = key.empty() ? nullptr : new std::string(std::move(key));
    } else if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
        if (auto* key = static_cast<std::string*>(*socketContext)) {
            server->addressCap().closed(*key);
            delete key;
            *socketContext = nullptr;
        }
    }
}

// Returning MHD_YES without a queued reply asks MHD to go on: to read more of the body, or to wait
// for a suspended connection. MHD_NO drops the connection.
MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
    const char* upload, std::size_t* uploadSize, void** slot)
{
    const auto* server = static_cast<const HttpServer*>(cls);
    auto* exchange = static_cast<Exchange*>(*slot);
    if (!exchange) {
        // First call: the head has arrived, the body (if any) has not.
        exchange = new Exchange;
        *slot = exchange;
        HttpRequest& request = exchange->request;
        request.method = method;
        request.path = url;
        MHD_get_connection_values(connection, MHD_HEADER_KIND, collectHeader, &request);
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, collectQuery, &request);
        // The headers must have been collected by now, since the forwarded address is read from
        // them.
        request.clientAddress = server->proxies().client(clientAddress(connection), request.header("x-forwarded-for"));
        // A body somewhat over the limit is read and dropped, so that the client,
        // still sending, gets the 413; a far larger one is refused at once.
        const std::string length = request.header("content-length");
        // With a limit of 6 MiB, a declared 7 MiB is read and dropped, while 25 MiB is refused
        // here. A number too big for strtoull becomes its maximum and is refused as well. A body
        // sent without a declared length passes and is counted as it arrives.
        if (!length.empty() && std::strtoull(length.c_str(), nullptr, 10) > 4 * server->limits().maxBodyBytes)
            return send(connection, tooLarge(server->limits().maxBodyBytes));
        // Compares only the start of the value, because the boundary parameter follows the type.
        if (lowerCase(request.header("content-type")).rfind("multipart/form-data", 0) == 0) {
            request.multipart = true;
            exchange->form = MHD_create_post_processor(connection, 64 * 1024, collectPart, exchange);
            if (!exchange->form)
                return send(connection, failure(400, "The multipart body cannot be read."));
        }
        return MHD_YES;
    }
    if (*uploadSize != 0) {
        exchange->received += *uploadSize;
        // The flag is set before the piece is stored, so the piece that crosses the limit is
        // dropped and the stored body never exceeds maxBodyBytes. The 413 waits for the last call,
        // since MHD takes no reply in the middle of an upload.
        exchange->tooLarge = exchange->tooLarge || exchange->received > server->limits().maxBodyBytes;
        if (exchange->received > 4 * server->limits().maxBodyBytes)
            return MHD_NO;  // an endless body: drop the connection
        if (!exchange->tooLarge && !exchange->malformed) {
            if (exchange->form)
                exchange->malformed = MHD_post_process(exchange->form, upload, *uploadSize) != MHD_YES;
            else
                exchange->request.body.append(upload, *uploadSize);
        }
        *uploadSize = 0;
        return MHD_YES;
    }
    // Must come before the routing below, or the resumed request would run its handler a second
    // time.
    if (exchange->handedOver)
        return send(connection, exchange->answer);  // back from the workers
    if (exchange->tooLarge)
        return send(connection, tooLarge(server->limits().maxBodyBytes));
    if (exchange->malformed)
        return send(connection, failure(400, "The multipart body cannot be read."));
    // Matching also fills request.captures, which the handler reads.
    const HttpServer::Route* route = server->match(exchange->request);
    WorkPool* pool = route ? server->workers(route->runsOn) : nullptr;
    if (pool) {
        // The place in the queue is taken before the connection is suspended, so a full pool can
        // still be answered with a 503 right here.
        if (!pool->reserve()) {
            HttpResponse busy = failure(503, "The server is busy. Try again in a moment.");
            busy.headers.emplace_back("Retry-After", "2");
            return send(connection, busy);
        }
        // The order matters: once posted, the exchange belongs to the worker, and a quick worker
        // could otherwise resume a connection that is not suspended yet. The raw pointers stay
        // valid because the route list is fixed while serving and the exchange is freed only when
        // the request completes.
        exchange->handedOver = true;
        MHD_suspend_connection(connection);
        pool->post([route, exchange, connection] {
            // The handler has to return normally: an exception would skip the resume and leave the
            // connection suspended.
            route->handler(exchange->request, exchange->answer);
            MHD_resume_connection(connection);
        });
        return MHD_YES;
    }
    // No pool means the handler runs on the event loop, and the other connections of that loop
    // wait until it returns.
    HttpResponse response;
    if (route)
        route->handler(exchange->request, response);
    else
        server->fallback()(exchange->request, response);
    return send(connection, response);
}

void onCompleted(void*, MHD_Connection*, void** slot, MHD_RequestTerminationCode)
{
    // MHD also calls this when a request is cut short, so an exchange left half read is freed too.
    delete static_cast<Exchange*>(*slot);
    *slot = nullptr;
}

}  // namespace

FileBody::~FileBody()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string HttpRequest::header(const std::string& name) const
{
    const auto it = headers.find(lowerCase(name));
    return it == headers.end() ? std::string() : it->second;
}

std::string HttpRequest::queryValue(const std::string& key) const
{
    // A missing key and a key without a value both give the empty text; hasQuery() tells them
    // apart.
    const auto it = query.find(key);
    return it == query.end() ? std::string() : it->second;
}

const FormPart* HttpRequest::part(const std::string& name) const
{
    // The pointer leads into the request and must not outlive it.
    const auto it = parts.find(name);
    return it == parts.end() ? nullptr : &it->second;
}

HttpServer::HttpServer(HttpLimits limits)
    : m_limits(limits)
{
    // Makes sure there is a handler to call even if setFallback() is never used.
    m_fallback = [](HttpRequest&, HttpResponse& response) { response = failure(404, "Not found."); };
}

HttpServer::~HttpServer()
{
    stop();
    // The socket is still ours only if bind() succeeded and start() did not; a running daemon has
    // taken it over.
    if (m_socket >= 0)
        ::close(m_socket);
}

void HttpServer::route(const std::string& method, const std::string& pattern, HttpHandler handler, RunsOn runsOn)
{
    // The pattern is compiled here, so a faulty one throws std::regex_error at set-up. Add all
    // routes before start(): match() hands out pointers into this vector, and growing it would
    // invalidate them.
    m_routes.push_back({method, std::regex(pattern), std::move(handler), runsOn});
}

const HttpServer::Route* HttpServer::match(HttpRequest& request) const
{
    // HEAD is GET without the body (which MHD leaves out), as HTTP asks of every
    // resource GET serves.
    const bool head = request.method == "HEAD";
    for (const Route& route : m_routes) {
        std::smatch found;
        const bool takes = route.method == request.method || (head && route.method == "GET");
        if (!takes || !std::regex_match(request.path, found, route.pattern))
            continue;
        // The pattern "/books/([0-9]+)" on "/books/12" gives captures "/books/12" and "12". A
        // group that took no part in the match becomes an empty text, so the indexes do not shift.
        request.captures.assign(found.begin(), found.end());
        return &route;
    }
    return nullptr;
}

void HttpServer::dispatch(HttpRequest& request, HttpResponse& response) const
{
    // Runs the handler on the calling thread, whatever its RunsOn says, and applies no body limit;
    // both belong to onRequest.
    if (const Route* route = match(request))
        route->handler(request, response);
    else
        m_fallback(request, response);
}

// Failure is reported as -1, both when the host cannot be resolved and when none of its addresses
// can be bound.
int HttpServer::bind(const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        return -1;
    int result = -1;
    // A host may resolve to several addresses. The first that can be bound and listened on is used
    // and ends the loop.
    for (addrinfo* at = found; at && result < 0; at = at->ai_next) {
        const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, at->ai_protocol);
        if (fd < 0)
            continue;
        // SO_REUSEADDR only: with SO_REUSEPORT a second server on the same port
        // would start "successfully" and share the traffic instead of failing.
        int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, at->ai_addr, at->ai_addrlen) != 0 || ::listen(fd, m_limits.listenBacklog) != 0) {
            ::close(fd);
            continue;
        }
        // Asks the system for the port, because with port 0 the real one is known only after
        // binding.
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
        result = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                             : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        m_socket = fd;
    }
    ::freeaddrinfo(found);
    return result;
}

void HttpServer::useTls(std::string certificatePem, std::string keyPem, std::string priorities)
{
    m_certificatePem = std::move(certificatePem);
    m_keyPem = std::move(keyPem);
    m_priorities = std::move(priorities);
}

void HttpServer::start()
{
    if (m_socket < 0)
        throw std::logic_error("HttpServer::start() before bind()");
    // The workers' handlers take write locks and wait for their password hashes,
    // which run lower still (PasswordHashing): at normal priority a lock is
    // never held by a thread the event loops keep off the processor.
    m_workers = std::make_unique<WorkPool>(m_limits.workers, m_limits.workQueue, ThreadPriority::Normal, "sb-workers");
    m_writers
        = std::make_unique<WorkPool>(m_limits.writeWorkers, m_limits.writeQueue, ThreadPriority::Low, "sb-writes");
    // With the default limits this is min(256, 10000 / 4) = 256. With 400 connections it is 100,
    // and the lower bound of 1 keeps very small limits from shutting everyone out.
    m_addressCap.setLimit(std::max(1u, std::min(m_limits.connectionsPerAddress, m_limits.connections / 4)));
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
    // The first END entry closes the list. Plain HTTP therefore passes no options, and TLS fills
    // three entries and leaves the fourth as the end mark.
    MHD_OptionItem tlsOptions[] = {{MHD_OPTION_END, 0, nullptr}, {MHD_OPTION_END, 0, nullptr},
        {MHD_OPTION_END, 0, nullptr}, {MHD_OPTION_END, 0, nullptr}};
    if (tls()) {
        flags |= MHD_USE_TLS;
        tlsOptions[0] = {MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(m_certificatePem.c_str())};
        tlsOptions[1] = {MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(m_keyPem.c_str())};
        tlsOptions[2] = {MHD_OPTION_HTTPS_PRIORITIES, 0, const_cast<char*>(m_priorities.c_str())};
    }
    // The port argument 0 is unused because the bound socket is passed in. These are C variable
    // arguments without conversion, so the HttpLimits fields must keep the types MHD reads:
    // unsigned for the counts and the timeout, size_t for the memory limit.
    m_daemon = MHD_start_daemon(flags, 0, admitPeer, this, onRequest, this, MHD_OPTION_LISTEN_SOCKET, m_socket,
        MHD_OPTION_THREAD_POOL_SIZE, m_limits.threads, MHD_OPTION_CONNECTION_LIMIT, m_limits.connections,
        MHD_OPTION_CONNECTION_TIMEOUT, m_limits.idleTimeoutSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        m_limits.memoryPerConnection, MHD_OPTION_NOTIFY_COMPLETED, onCompleted, nullptr, MHD_OPTION_NOTIFY_CONNECTION,
        onConnection, this, MHD_OPTION_ARRAY, tlsOptions, MHD_OPTION_END);
    if (!m_daemon)
        throw std::runtime_error(tls() ? "cannot start the HTTPS server" : "cannot start the HTTP server");
    m_socket = -1;  // the daemon closes it when it stops
}

void HttpServer::stop()
{
    // Makes a second call harmless, such as the destructor's after an explicit stop().
    if (!m_daemon)
        return;
    // Every suspended connection must be resumed before the daemon stops:
    // the workers finish what they hold (resuming each) and take nothing new.
    if (m_workers)
        m_workers->close();
    if (m_writers)
        m_writers->close();
    MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
}

unsigned long raiseOpenFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    // The limit is read back after the change, so a refused change returns the old value rather
    // than the one hoped for.
    return limit.rlim_cur;
}

}  // namespace sb
