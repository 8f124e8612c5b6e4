/*
 * Serves canned HTTP replies over loopback sockets, so a test can steer what its client gets back
 * and inspect what it sent. The accept thread polls the listening socket and hands each connection
 * to a worker thread, which reads one request, picks a reply, sends it and closes. Test calls and
 * workers share the script and the records under one mutex, which also guards the open sockets and
 * the list of finished workers. Shutdown depends on its order: raise the flag, wake the sleepers,
 * join the accept thread, shut the sockets, join the workers.
 */
#include "fake_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

// Blocks until bytes arrive. False covers a closed peer, an error and the destructor's shutdown of
// the socket alike.
bool readMore(int fd, QByteArray& buffer)
{
    char chunk[16384];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0)
        return false;
    buffer.append(chunk, int(n));
    return true;
}

void writeAll(int fd, const QByteArray& data)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, so the loop resumes at `sent`. Without
        // MSG_NOSIGNAL, writing to a client that has gone could raise SIGPIPE and end the test
        // process.
        const ssize_t n = ::send(fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 422:
        return "Unprocessable Content";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

}  // namespace

ScriptedReply ScriptedReply::json(int status, const QByteArray& body)
{
    ScriptedReply r;
    r.status = status;
    r.body = body;
    return r;
}

ScriptedReply ScriptedReply::dropped()
{
    ScriptedReply r;
    r.action = Action::DropConnection;
    return r;
}

ScriptedReply ScriptedReply::silent()
{
    ScriptedReply r;
    r.action = Action::NeverAnswer;
    return r;
}

FakeServer::FakeServer()
{
    reset();
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, so several servers can run side by side;
    // getsockname below reads the choice back.
    addr.sin_port = 0;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listenFd, 64) != 0)
        throw std::runtime_error("fake server: cannot listen on 127.0.0.1");
    socklen_t len = sizeof addr;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    if (::pipe2(m_wakePipe, O_CLOEXEC) != 0)
        throw std::runtime_error("fake server: no pipe");
    // Started last because the loop uses the listening socket and the pipe at once.
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

FakeServer::~FakeServer()
{
    m_stopping = true;
    {
        // A worker holds this mutex from testing the flag until it waits, so taking it here keeps
        // the notification from falling between the two and being missed.
        std::lock_guard lock(m_mutex);
        m_stopSignal.notify_all();
    }
    // The accept thread polls without a timeout, so the flag alone would not wake it; a readable
    // pipe does.
    const char wake = 1;
    (void)!::write(m_wakePipe[1], &wake, 1);
    // From here on no worker or socket is added, so the destructor can walk m_workers without a
    // lock.
    m_acceptThread.join();
    {
        // A client may hold a connection open without sending on it (a spare one it opened ahead).
        std::lock_guard lock(m_mutex);
        for (const int fd : m_openConnections)
            ::shutdown(fd, SHUT_RDWR);
    }
    // Joined with the mutex released, since each worker needs it to sign off.
    for (auto& [id, worker] : m_workers)
        worker.join();
    ::close(m_listenFd);
    ::close(m_wakePipe[0]);
    ::close(m_wakePipe[1]);
}

QUrl FakeServer::apiRoot() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(m_port));
}

ServiceSettings FakeServer::settings() const
{
    ServiceSettings settings;
    settings.baseUrl = apiRoot();
    return settings;
}

void FakeServer::enqueue(ScriptedReply reply)
{
    std::lock_guard lock(m_mutex);
    m_script.push_back(std::move(reply));
}

void FakeServer::setDefaultReply(ScriptedReply reply)
{
    std::lock_guard lock(m_mutex);
    m_defaultReply = std::move(reply);
}

void FakeServer::setResponder(Responder responder)
{
    std::lock_guard lock(m_mutex);
    m_responder = std::move(responder);
}

void FakeServer::setCapabilities(ScriptedReply reply)
{
    std::lock_guard lock(m_mutex);
    m_capabilities = std::move(reply);
}

int FakeServer::capabilityQuestions() const
{
    std::lock_guard lock(m_mutex);
    return m_capabilityQuestions;
}

std::vector<RecordedRequest> FakeServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

RecordedRequest FakeServer::lastRequest() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.empty() ? RecordedRequest{} : m_requests.back();
}

int FakeServer::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_requests.size());
}

void FakeServer::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

void FakeServer::reset()
{
    // A request still being served can be recorded after this returns.
    std::lock_guard lock(m_mutex);
    m_requests.clear();
    m_script.clear();
    m_responder = nullptr;
    m_capabilities.reset();
    m_capabilityQuestions = 0;
    m_defaultReply = ScriptedReply::json(200, R"({"data":null})");
}

ScriptedReply FakeServer::nextReply(const RecordedRequest& request)
{
    // The responder runs with the mutex held, so it must not call the server's locking methods: it
    // would deadlock. Parallel requests take scripted replies in the order their workers get here.
    std::lock_guard lock(m_mutex);
    if (m_script.empty())
        return m_responder ? m_responder(request) : m_defaultReply;
    ScriptedReply r = std::move(m_script.front());
    m_script.pop_front();
    return r;
}

ScriptedReply FakeServer::capabilitiesReply(const RecordedRequest& request)
{
    std::lock_guard lock(m_mutex);
    ++m_capabilityQuestions;
    // Copied, not consumed: unlike a scripted reply it answers every later question too.
    if (m_capabilities)
        return *m_capabilities;
    if (m_responder)
        return m_responder(request);
    return ScriptedReply::json(404, R"({"meta":{"message":"Not found."}})");
}

bool FakeServer::sleepUnlessStopping(int ms)
{
    // True when the full time passed, false as soon as the server stops. The wait releases the
    // mutex, so other workers carry on meanwhile.
    std::unique_lock lock(m_mutex);
    return !m_stopSignal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping.load(); });
}

void FakeServer::acceptLoop()
{
    pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
    while (!m_stopping) {
        if (::poll(fds, 2, -1) <= 0)
            continue;
        if (fds[1].revents)
            break;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        reapFinishedWorkers();
        {
            // Registered before the worker starts, so its erase always finds the entry.
            std::lock_guard lock(m_mutex);
            m_openConnections.insert(fd);
        }
        std::thread worker([this, fd] {
            serve(fd);
            // Erasing and closing under one lock keeps the destructor from shutting down a
            // descriptor number the kernel has already reused.
            std::lock_guard lock(m_mutex);
            m_openConnections.erase(fd);
            ::close(fd);
            m_finishedWorkers.push_back(std::this_thread::get_id());
        });
        // Read before the move, which leaves `worker` without an id.
        const std::thread::id id = worker.get_id();
        m_workers.emplace(id, std::move(worker));
    }
}

// A finished thread keeps its stack until it is joined; a benchmark that makes
// thousands of requests would otherwise measure those stacks as the client's memory.
void FakeServer::reapFinishedWorkers()
{
    std::vector<std::thread::id> finished;
    {
        std::lock_guard lock(m_mutex);
        // Swapped out so the joins run without the mutex. An id is listed just before its thread
        // ends, so a join waits briefly at most.
        finished.swap(m_finishedWorkers);
    }
    for (const std::thread::id id : finished) {
        auto worker = m_workers.find(id);
        if (worker != m_workers.end()) {
            worker->second.join();
            m_workers.erase(worker);
        }
    }
}

void FakeServer::serve(int fd)
{
    QByteArray buffer;
    qsizetype headerEnd = -1;
    // The blank line may be split across reads, so the whole buffer is searched each time. A
    // client that leaves before it is not recorded.
    while ((headerEnd = buffer.indexOf("\r\n\r\n")) < 0)
        if (!readMore(fd, buffer)) {
            return;
        }

    RecordedRequest request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    request.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    // "/api/books?page=2" gives path "/api/books" and query "page=2"; "/api/books?" has an empty
    // query but hasQuery is true.
    const qsizetype q = target.indexOf('?');
    request.path = q < 0 ? target : target.left(q);
    request.hasQuery = q >= 0;
    request.query = q < 0 ? QByteArray() : target.mid(q + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A missing or unreadable length gives 0, hence an empty body.
    const qsizetype length = request.header("content-length").toLongLong();
    buffer.remove(0, headerEnd + 4);
    while (buffer.size() < length)
        if (!readMore(fd, buffer))
            break;
    request.body = buffer.left(length);

    const bool capabilities = request.path == "/api/capabilities";
    const ScriptedReply reply = capabilities ? capabilitiesReply(request) : nextReply(request);
    if (!capabilities) {
        // Recorded before any delay or answer, so a client holding its reply can already be found
        // in requests().
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
    }

    if (reply.delayMs > 0 && !sleepUnlessStopping(reply.delayMs)) {
        return;
    }
    if (reply.action == ScriptedReply::Action::NeverAnswer) {
        std::unique_lock lock(m_mutex);
        m_stopSignal.wait(lock, [this] { return m_stopping.load(); });
        return;
    }
    if (reply.action == ScriptedReply::Action::DropConnection) {
        return;
    }

    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        out += "Content-Type: " + reply.contentType + "\r\n";
    for (const QByteArray& line : reply.extraHeaders)
        out += line + "\r\n";
    if (!reply.omitLength)
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    // Cut after the length was announced: a 10-byte body with truncateAt 4 promises 10 and sends
    // 4.
    const QByteArray body = reply.truncateAt >= 0 ? reply.body.left(reply.truncateAt) : reply.body;
    // With "abcdef" and pauseAfter 2, the headers and "ab" go first, "cdef" after the pause. A
    // pause at or past the end is skipped.
    if (reply.pauseAfter >= 0 && reply.pauseAfter < body.size()) {
        writeAll(fd, out + body.left(reply.pauseAfter));
        if (!sleepUnlessStopping(reply.pauseMs)) {
            return;
        }
        out = body.mid(reply.pauseAfter);
    } else {
        out += body;
    }
    // Ending the write side afterwards marks the end of the body for a client given no length.
    writeAll(fd, out);
    ::shutdown(fd, SHUT_WR);
}
