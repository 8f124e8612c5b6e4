/*
 * Runs the service classes against an HTTP server on the loopback and checks both the requests
 * they send and the text a person would see when one fails. A test queues a scripted reply, drives
 * one call to its end with awaitTask() or failureText(), and then looks at the recorded request or
 * the message. Raw sockets are used for a port that never finishes connecting and for a reply
 * without end. The session store, the server and the count of ended sessions are shared by the
 * tests, so init() clears all three before each run.
 */
#include "core/helper/request_error.h"
#include "core/repositories/admin_book_service.h"
#include "core/repositories/book_service.h"
#include "core/repositories/lend_service.h"
#include "core/service/requests_in_flight.h"
#include "core/service/services.h"
#include "database/memory_secret_backend.h"
#include "database/shared_key_value.h"
#include "fake_server.h"
#include "models/json_text.h"
#include "session_fixture.h"
#include "task_helpers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <limits>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A socket listening on a free loopback port, with room for `backlog` connections
// waiting to be accepted; `address` is where it listens.
int listenOnLoopback(int backlog, sockaddr_in& address)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which makes the system pick a free one on binding.
    address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, backlog);
    // getsockname() reads the chosen port back into the address. It stays in network byte order,
    // so callers pass it through ntohs(). The length must hold the buffer's size before the call.
    socklen_t len = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &len);
    // The caller owns the descriptor and has to close it.
    return listener;
}

// A loopback port whose accept queue is full: new connections are never
// established, so a client waits in its connect phase.
class UnconnectablePort {
public:
    UnconnectablePort()
    {
        sockaddr_in addr;
        m_listener = listenOnLoopback(0, addr);
        m_port = ntohs(addr.sin_port);
        // With a backlog of 0, Linux lets one finished connection wait, so four attempts are more
        // than enough to fill the queue. The sockets are non-blocking because a connect() that
        // finds the queue full would otherwise hold up this constructor.
        for (int i = 0; i < 4; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            m_fillers.push_back(fd);
        }
        // The attempts go on in the background; the pause lets them settle, so that the queue is
        // full before a test connects.
        QThread::msleep(50);
    }
    // Once the listener is closed nothing answers on the port any more. refusedConnection() relies
    // on this to get a port that turns connections away.
    ~UnconnectablePort()
    {
        for (int fd : m_fillers)
            ::close(fd);
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    quint16 m_port = 0;
    // These stay open for the life of the object, which keeps the queue occupied while the client
    // under test is waiting.
    std::vector<int> m_fillers;
};

// Answers one request with a chunked reply that never ends, written as fast as the
// loopback takes it (from a thread of its own, so the client's event loop does not pace
// it), until the client goes or `most` bytes are out.
class EndlessReply {
public:
    explicit EndlessReply(qint64 most)
    {
        sockaddr_in addr;
        m_listener = listenOnLoopback(4, addr);
        m_port = ntohs(addr.sin_port);
        // The socket is already listening when the thread starts, so a client may connect before
        // serve() reaches accept(); the connection waits in the queue.
        m_thread = std::thread([this, most] { serve(most); });
    }
    // Shutting the listener down wakes a thread still waiting in accept(), so join() returns even
    // if no client ever came. A reply under way is not cut by this: it ends when the client goes
    // or `most` is reached, so the client must be finished first. The descriptor is closed only
    // after the join, while no other thread can be using it.
    ~EndlessReply()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    QUrl apiRoot() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(m_port)); }
    // Counts what was handed to the socket, chunk framing included, and not what the client has
    // read. It is atomic because the test reads it while the thread is still adding.
    qint64 sent() const { return m_sent; }

private:
    void serve(qint64 most)
    {
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            return;
        QByteArray request;
        char buffer[4096];
        // The blank line ends the request's headers, and that is as far as the request is read. It
        // may arrive split over several reads, so the search runs over all bytes gathered so far.
        while (!request.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, n);
        }
        const QByteArray head
            = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
        // 10000 is the chunk's length in hexadecimal, 65536 bytes, and must match the 0x10000
        // blanks. Blanks are legal before a JSON value, so the content gives no reason to stop
        // early. The zero-length chunk that would end the reply is never sent.
        const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, ' ') + "\r\n";
        // MSG_NOSIGNAL turns writing to a closed connection into an error return. Without it the
        // SIGPIPE would end the whole test process as soon as the client gave up.
        bool open = ::send(fd, head.constData(), head.size(), MSG_NOSIGNAL) == head.size();
        while (open && m_sent < most) {
            open = ::send(fd, chunk.constData(), chunk.size(), MSG_NOSIGNAL) == chunk.size();
            m_sent += chunk.size();
        }
        ::close(fd);
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<qint64> m_sent{0};
    std::thread m_thread;
};

// The process's resident memory in bytes: now, and the peak since resetPeak().
qint64 statusKiB(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The figure is returned as the kernel prints it, in units of 1024 bytes, and callers
    // multiply: a line "VmRSS:   5120 kB" gives 5120. The colon is part of the match, so a field
    // whose name merely begins the same is not taken. The result is -1 if the file or the field is
    // not there.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    return -1;
}
// Writing 5 to clear_refs sets the peak, VmHWM, back to the current resident size. Not every
// system lets a process do so, which is why the caller checks the result and skips its test.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// A book whose category lists a page of books holding the next book, `levels`
// books deep: the shape a hostile service can nest without end.
QByteArray bookChainReply(int levels)
{
    // Each book opens five levels: the book, its categories, the category, its page and the page's
    // list. The closing text undoes them in reverse, so both must change together. With one level
    // for the outer object, the thirteenth book is the first to pass 64.
    const QByteArray open = R"({"id":1,"title":"T","categories":[{"name":"c","slug":"c","books":{)"
                            R"("current_page":1,"total_page":1,"total_records":1,"data":[)";
    const QByteArray close = "]}}]}";
    QByteArray body = R"({"data":)";
    for (int i = 0; i < levels; ++i)
        body += open;
    body += R"({"id":2})";
    for (int i = 0; i < levels; ++i)
        body += close;
    return body + "}";
}

// A reply {"data":{"id":1,"extra":[[…]]}} whose lists and objects nest `depth` deep.
QByteArray nestedListsReply(int depth)
{
    // The reply and its "data" object are two of the levels, hence depth - 2 lists: 64 gives 62 of
    // them. The depth must be at least 2.
    return R"({"data":{"id":1,"extra":)" + QByteArray(depth - 2, '[') + QByteArray(depth - 2, ']') + "}}";
}

}  // namespace

class ServicesTest : public QObject {
    Q_OBJECT

    FakeServer server;
    // Raised by the callback that settings() installs, and set back to 0 by init().
    int sessionEndedCalls = 0;

    // Returns a fresh copy each time, so a test can change limits or the address without touching
    // the others. The 5 s time-outs are long enough not to interfere; tests about time-outs set
    // shorter ones.
    ServiceSettings settings()
    {
        ServiceSettings s = server.settings();
        s.connectTimeout = 5000ms;
        s.receiveTimeout = 5000ms;
        s.onSessionEnded = [this] { ++sessionEndedCalls; };
        return s;
    }

    // Stores both a token and a user, so that the tests on 401 can tell whether each was removed
    // or kept. A new SharedKeyValue is made for each step, and all of them see the same store.
    void signIn(const QString& token)
    {
        awaitTask(SharedKeyValue().setToken(token));
        User user;
        user.name = QStringLiteral("Reader");
        user.email = QStringLiteral("r@x.io");
        awaitTask(SharedKeyValue().setUser(user));
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so a token
    // stored for one row cannot reach the next.
    void init()
    {
        useEmptySessionStore();
        server.reset();
        sessionEndedCalls = 0;
    }

    void urlJoin_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("slash on both sides") << "/api/"
                                             << "/auth/login"
                                             << "/api/auth/login";
        QTest::newRow("slash on the base only") << "/api/"
                                                << "books"
                                                << "/api/books";
        QTest::newRow("slash on the path only") << "/api"
                                                << "/books"
                                                << "/api/books";
    }

    void urlJoin()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        ServiceSettings s = settings();
        // Only the end of the base address varies between rows. Whichever side brings the slash,
        // exactly one must stand at the join, and the base's own path must be kept.
        s.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.port()).arg(base));
        awaitTask(Services(s).get(path));
        QCOMPARE(server.lastRequest().path, expected.toLatin1());
    }

    void queryKeepsOrderAndBareKeys()
    {
        // A key without a value is sent bare, with no equals sign. The value is escaped, since a
        // raw "b&c=d" would be read as a second parameter named c.
        awaitTask(Services(settings())
                      .get(QStringLiteral("/books"),
                          {{"page", std::nullopt}, {"q", QStringLiteral("a b&c=d")}, {"limit", std::nullopt}}));
        QCOMPARE(server.lastRequest().query, QByteArray("page&q=a%20b%26c%3Dd&limit"));
    }

    void headersFollowTheStoredToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("token") << "abc123" << true << QByteArray("Bearer abc123");
        // A stored but empty token is treated as no token: the header is left out, not sent as
        // "Bearer" with nothing after it.
        QTest::newRow("empty token") << "" << true << QByteArray();
        QTest::newRow("no token") << "" << false << QByteArray();
    }

    void headersFollowTheStoredToken()
    {
        QFETCH(QString, token);
        QFETCH(bool, stored);
        QFETCH(QByteArray, authorization);
        if (stored)
            awaitTask(SharedKeyValue().setToken(token));
        awaitTask(Services(settings()).get(QStringLiteral("/books")));
        const RecordedRequest r = server.lastRequest();
        QCOMPARE(r.header("accept"), QByteArray("application/json"));
        // The presence of the header is checked separately because comparing values alone might
        // not tell a missing header from an empty one.
        QCOMPARE(r.hasHeader("authorization"), !authorization.isEmpty());
        QCOMPARE(r.header("authorization"), authorization);
    }

    void jsonBodyKeepsKeyOrder()
    {
        Json body = Json::object();
        // zeta goes in before alpha, so a writer that sorted its keys would be caught. The null
        // has to be sent and not dropped, and ü has to go out as UTF-8 and not as an escape.
        body["zeta"] = 1;
        body["alpha"] = nullptr;
        body["mid"] = "ü";
        awaitTask(Services(settings()).put(QStringLiteral("/x"), body));
        const RecordedRequest r = server.lastRequest();
        QCOMPARE(r.method, QByteArray("PUT"));
        QCOMPARE(r.header("content-type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(r.body, QByteArray(R"({"zeta":1,"alpha":null,"mid":"ü"})"));
    }

    void postWithoutBodySendsNothing()
    {
        awaitTask(Services(settings()).post(QStringLiteral("/auth/logout")));
        QCOMPARE(server.lastRequest().method, QByteArray("POST"));
        // The body must be entirely empty; an empty JSON object or a null would also count as
        // sending something.
        QVERIFY(server.lastRequest().body.isEmpty());
        awaitTask(Services(settings()).del(QStringLiteral("/admin/books/x")));
        QCOMPARE(server.lastRequest().method, QByteArray("DELETE"));
    }

    void unauthorizedEndsTheSession()
    {
        signIn(QStringLiteral("tok"));
        // When a signed-in request gets a 401, the reply's own message gives way to the text of
        // SessionEndedError, the callback runs once, and both the token and the user are removed.
        server.enqueue(ScriptedReply::json(401, R"({"meta":{"message":"Unauthenticated."}})"));
        const QString text = failureText(BookService(settings()).fetch(1));
        QCOMPARE(text, SessionEndedError().what());
        QCOMPARE(sessionEndedCalls, 1);
        QVERIFY(!awaitTask(SharedKeyValue().getToken()));
        QVERIFY(!awaitTask(SharedKeyValue().getUser()));
    }

    void unauthorizedSignInKeepsTheSession()
    {
        signIn(QStringLiteral("tok"));
        // A 401 from the sign-in address means wrong credentials, not an ended session. The
        // failure keeps its status and the service's message, and whatever was stored before
        // stays.
        server.enqueue(ScriptedReply::json(401, R"({"meta":{"message":"Bad credentials"}})"));
        try {
            awaitTask(Services(settings()).post(QStringLiteral("/auth/login"), Json::object()));
            QFAIL("a 401 must fail");
        } catch (const FailedRequest& f) {
            QCOMPARE(f.status, std::optional<int>(401));
            QCOMPARE(RequestErrorMessage(f), QStringLiteral("Bad credentials"));
        }
        QCOMPARE(sessionEndedCalls, 0);
        QCOMPARE(awaitTask(SharedKeyValue().getToken()).value_or(QStringLiteral("<none>")), QStringLiteral("tok"));
        QVERIFY(awaitTask(SharedKeyValue().getUser()));
    }

    void requestErrorMessages_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The rows follow the order of choice. A 422 takes the first text of the first field in
        // "error", and has a sentence of its own when there is none; a 404 has a fixed text; other
        // statuses use the message in "meta". If that is missing, blank or not text, the general
        // sentence is shown.
        const QByteArray json = "application/json";
        QTest::newRow("422 object: first field, first message")
            << 422 << json << QByteArray(R"({"meta":{"message":"m"},"error":{"title":["t1","t2"],"slug":["s1"]}})")
            << "t1";
        // First means first in the reply: zeta comes before alpha, so its "z" is shown. A parser
        // that sorted the keys would give "a".
        QTest::newRow("422 object in reply order")
            << 422 << json << QByteArray(R"({"error":{"zeta":["z"],"alpha":["a"]}})") << "z";
        QTest::newRow("422 list") << 422 << json << QByteArray(R"({"error":["first","second"]})") << "first";
        QTest::newRow("422 without error") << 422 << json << QByteArray(R"({"meta":{"message":"m"}})")
                                           << "The service did not accept the data and gave no reason.";
        QTest::newRow("422 error not a list") << 422 << json << QByteArray(R"({"error":{"title":"t"}})")
                                              << "The service did not accept the data and gave no reason.";
        QTest::newRow("422 message not text") << 422 << json << QByteArray(R"({"error":[3]})")
                                              << "The service did not accept the data and gave no reason.";
        QTest::newRow("404 ignores meta")
            << 404 << json << QByteArray(R"({"meta":{"message":"Book not found"}})") << "Not found";
        QTest::newRow("500 without meta") << 500 << json << QByteArray(R"({"error":"x"})") << "Something went wrong";
        QTest::newRow("500 meta null") << 500 << json << QByteArray(R"({"meta":null})") << "Something went wrong";
        QTest::newRow("500 with meta") << 500 << json << QByteArray(R"({"meta":{"message":"Database down"}})")
                                       << "Database down";
        QTest::newRow("403 with meta") << 403 << json << QByteArray(R"({"meta":{"message":"Forbidden"}})")
                                       << "Forbidden";
        // A message of nothing but white space counts as no message, so that a person is not shown
        // an empty error.
        QTest::newRow("422 blank message") << 422 << json << QByteArray(R"({"error":{"title":[" \n"]}})")
                                           << "The service did not accept the data and gave no reason.";
        QTest::newRow("500 empty meta message")
            << 500 << json << QByteArray(R"({"meta":{"message":""}})") << "Something went wrong";
        QTest::newRow("meta message not text")
            << 400 << json << QByteArray(R"({"meta":{"message":5}})") << "Something went wrong";
        QTest::newRow("html error page") << 502 << QByteArray("text/html") << QByteArray("<h1>Bad gateway</h1>")
                                         << "Something went wrong";
        QTest::newRow("broken json") << 500 << json << QByteArray(R"({"meta":)") << "Something went wrong";
        // The bytes ff and fe do not occur in valid UTF-8, so the text cannot be shown and the
        // general sentence takes its place.
        QTest::newRow("non-utf8 json") << 500 << json << QByteArray("{\"meta\":{\"message\":\"\xff\xfe\"}}")
                                       << "Something went wrong";
    }

    void requestErrorMessages()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        ScriptedReply reply = ScriptedReply::json(status, body);
        reply.contentType = contentType;
        server.enqueue(reply);
        QCOMPARE(failureText(BookService(settings()).show(QStringLiteral("x"))), message);
    }

    void transportFailureKeepsItsDescription()
    {
        // No status is set, as when no answer came at all; the description then goes through
        // unchanged.
        FailedRequest f;
        f.description = QStringLiteral("Connection refused");
        QCOMPARE(RequestErrorMessage(f), QStringLiteral("Connection refused"));
    }

    void receiveTimeout()
    {
        ServiceSettings s = settings();
        // Short, to keep the test quick; the limit in force is part of the message and must match
        // it.
        s.receiveTimeout = 300ms;
        server.enqueue(ScriptedReply::silent());
        QCOMPARE(failureText(BookService(s).fetch(1)), QStringLiteral("Receiving data timeout[300ms]"));
    }

    // A change sent and never answered may have been made: the failure says so, so the
    // person looks before trying again (a lend tried twice would be two lends).
    void anUnansweredChangeMayHaveBeenMade_data()
    {
        // The number picks the call in the test below: 0 stores a lend, 1 deletes a book, and 2
        // reads a page.
        QTest::addColumn<int>("request");
        QTest::addColumn<QString>("message");
        QTest::newRow("a reader's lend")
            << 0 << "The library did not answer; the lend may have been made. Check Lend List before trying again";
        QTest::newRow("deleting a book")
            << 1 << "The library did not answer; the book may have been deleted. Check the list before trying again";
        // Reading changes nothing on the server, so trying again does no harm and the plain
        // time-out message is enough.
        QTest::newRow("reading a page") << 2 << "Receiving data timeout[300ms]";
    }

    void anUnansweredChangeMayHaveBeenMade()
    {
        QFETCH(int, request);
        QFETCH(QString, message);
        ServiceSettings s = settings();
        s.receiveTimeout = 300ms;
        server.enqueue(ScriptedReply::silent());
        QString text;
        if (request == 0)
            text = failureText(LendService(s).store(Lend(), QStringLiteral("the-last-orchard")));
        else if (request == 1)
            text = failureText(AdminBookService(s).destroy(QStringLiteral("the-last-orchard")));
        else
            text = failureText(BookService(s).fetch(1));
        QCOMPARE(text, message);
    }

    // Stopping the wait (the busy overlay's Cancel) ends the request at once, and a
    // change says that it may have been made all the same.
    void aStoppedRequestEndsAtOnce()
    {
        ServiceSettings s = settings();
        s.inFlight = std::make_shared<RequestsInFlight>();
        server.enqueue(ScriptedReply::silent());
        // The mark is taken before the request starts, so the request counts as begun since then.
        // Taken later, cancelSince() would pass it over and the wait would run into the 5 s
        // time-out.
        const RequestsInFlight::Mark since = s.inFlight->mark();
        // Stays at -1 if the timer never fires, which is different from 0, a timer that fired and
        // found nothing to stop.
        int stopped = -1;
        // The timer fires in the event loop that runs while failureText() waits, 300 ms in, when
        // the request has been sent and is waiting for its answer.
        QTimer::singleShot(300, [&] { stopped = s.inFlight->cancelSince(since); });
        QElapsedTimer timer;
        timer.start();
        const QString text = failureText(LendService(s).store(Lend(), QStringLiteral("the-last-orchard")));
        QCOMPARE(stopped, 1);
        QCOMPARE(text,
            QStringLiteral(
                "The library did not answer; the lend may have been made. Check Lend List before trying again"));
        QVERIFY(timer.elapsed() < 3000);  // not the 5 s receive time-out
        // A finished request must leave the list, even one that was cancelled, or it would go on
        // being reported as a change still waiting.
        QVERIFY(!s.inFlight->writeWaitingSince(since));
    }

    void slowButSteadyReplyIsNoTimeout()
    {
        ServiceSettings s = settings();
        s.receiveTimeout = 3000ms;
        ScriptedReply slow
            = ScriptedReply::json(200, R"({"data":{"current_page":1,"total_page":1,"total_records":0,"data":[]}})");
        // The 150 ms delay is far below the 3000 ms allowed between arrivals, so the page must be
        // read as usual.
        slow.delayMs = 150;
        server.enqueue(slow);
        QCOMPARE(awaitTask(BookService(s).fetch(1)).totalPage, 1);
    }

    void connectTimeout()
    {
        UnconnectablePort port;
        ServiceSettings s = settings();
        s.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(port.port()));
        // The receive time-out stays at 5 s, so the message shows that the connect phase is timed
        // by its own limit and reported in its own words.
        s.connectTimeout = 300ms;
        QCOMPARE(failureText(BookService(s).fetch(1)), QStringLiteral("Connecting timed out [300ms]"));
    }

    void refusedConnection()
    {
        quint16 closedPort;
        {
            // The inner block ends the probe's life, which closes its listener; the number is then
            // a port that was free a moment ago and has nobody listening.
            UnconnectablePort probe;
            closedPort = probe.port();
        }
        ServiceSettings s = settings();
        s.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(closedPort));
        QCOMPARE(failureText(BookService(s).fetch(1)), QStringLiteral("Connection refused"));
    }

    // Replies a page operation cannot use end in a readable failure, never a crash.
    void badSuccessReplies_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        // -1 stands in the rows whose body is to arrive whole; only the truncated row sets a
        // cutting point.
        QTest::addColumn<int>("truncateAt");
        QTest::addColumn<QString>("mentions");
        const QByteArray json = "application/json";
        QTest::newRow("not json") << QByteArray("text/html") << QByteArray("<html>") << -1 << "not JSON";
        QTest::newRow("malformed") << json << QByteArray(R"({"data":{"current_page":1,)") << -1 << "not valid JSON";
        // The expected part is empty because any text will do here. Every string contains the
        // empty one, so for this row only the check that the text is not empty has effect.
        QTest::newRow("truncated") << json << QByteArray(R"({"data":{"current_page":1,"total_page":1}})") << 10 << "";
        QTest::newRow("non-object") << json << QByteArray("[1,2,3]") << -1 << "not a JSON object";
        QTest::newRow("empty") << json << QByteArray() << -1 << "not a JSON object";
        QTest::newRow("data missing") << json << QByteArray(R"({"meta":{}})") << -1 << "no \"data\" object";
        // There are two "data" keys, one inside the other: the outer must be an object holding the
        // counters, the inner a list. This row breaks the inner one, the row before it the outer.
        QTest::newRow("list not a list")
            << json << QByteArray(R"({"data":{"current_page":1,"total_page":1,"total_records":1,"data":{}}})") << -1
            << "\"data\" must be a list";
        QTest::newRow("wrong counter type")
            << json << QByteArray(R"({"data":{"current_page":"1","total_page":1,"total_records":1,"data":[]}})") << -1
            << "\"current_page\"";
        QTest::newRow("wrong record type")
            << json
            << QByteArray(R"({"data":{"current_page":1,"total_page":1,"total_records":1,"data":[{"title":7}]}})") << -1
            << "\"title\"";
        // c3 begins a two-byte character, but 28 cannot be its second byte, so the text is refused
        // as a whole instead of giving a damaged title.
        QTest::newRow("non-utf8") << json
                                  << QByteArray("{\"data\":{\"current_page\":1,\"total_page\":1,\"total_records\":1,"
                                                "\"data\":[{\"title\":\"\xc3\x28\"}]}}")
                                  << -1 << "not valid JSON";
    }

    void badSuccessReplies()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, truncateAt);
        QFETCH(QString, mentions);
        ScriptedReply reply = ScriptedReply::json(200, body);
        reply.contentType = contentType;
        reply.truncateAt = truncateAt;
        server.enqueue(reply);
        const QString text = failureText(BookService(settings()).fetch(1));
        QVERIFY(!text.isEmpty());
        QVERIFY2(text.contains(mentions), qPrintable(text));
    }

    // Nesting is bounded while the reply is parsed, so neither the record readers
    // nor copying a failed reply's body can run out of stack.
    void deeplyNestedReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        const QString tooDeep = QStringLiteral("The service's reply could not be read: the JSON text is nested "
                                               "deeper than 64 levels");
        // An empty message means that the call succeeds: 64 levels are still accepted and 65 are
        // not, which pins the limit from both sides.
        QTest::newRow("at the limit") << 200 << nestedListsReply(64) << QString();
        QTest::newRow("one level beyond") << 200 << nestedListsReply(65) << tooDeep;
        QTest::newRow("book chain of 5000 books") << 200 << bookChainReply(5000) << tooDeep;
        // For a failure status the depth is not what the person is told. The body cannot be used,
        // so the message is the one shown when the service gives no reason.
        QTest::newRow("failure status, lists 200000 deep")
            << 500 << QByteArray(200000, '[') + QByteArray(200000, ']') << "Something went wrong";
        QTest::newRow("validation failure nested deep")
            << 422 << R"({"error":{"title":)" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}}"
            << "The service did not accept the data and gave no reason.";
    }

    void deeplyNestedReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        server.enqueue(ScriptedReply::json(status, body));
        QCOMPARE(failureText(BookService(settings()).show(QStringLiteral("x"))), message);
    }

    // Values and fields are counted while the text is read, and reading stops at the
    // first one past the limit.
    void repliesPastTheValueLimitsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QByteArray manyValues = "[";
        // Running up to and including the limit gives one element too many, and the one added
        // after the loop makes two. The text is complete and valid JSON, so the count is the only
        // reason to refuse it.
        for (std::size_t i = 0; i <= maxJsonValues; ++i)
            manyValues += "{},";
        manyValues += "{}]";
        QByteArray manyFields = "{";
        // Each key has its own number, so none repeats and every one counts as a further field.
        for (std::size_t i = 0; i <= maxJsonObjectKeys; ++i)
            manyFields += "\"k" + QByteArray::number(qulonglong(i)) + "\":0,";
        manyFields += "\"last\":0}";
        QTest::newRow("too many values")
            << manyValues << QStringLiteral("the JSON text holds more than %1 values").arg(maxJsonValues);
        QTest::newRow("an object of too many fields")
            << manyFields
            << QStringLiteral("the JSON text has an object of more than %1 fields").arg(maxJsonObjectKeys);
    }

    void repliesPastTheValueLimitsAreRefused()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        server.enqueue(ScriptedReply::json(200, body));
        const QString text = failureText(BookService(settings()).fetch(1));
        QVERIFY2(text.contains(message), qPrintable(text));
    }

    // A list of n empty objects is read in time proportional to n (a DOM callback made
    // it n²: 40 000 took half a second, 160 000 several). Best of five runs of each size,
    // so a busy machine's pauses do not count; linear reading gives about 8×.
    void readingALongListTakesTimeInProportion()
    {
        // The loop writes n objects, each with a comma, and the last one without, so the list
        // really holds n + 1.
        auto list = [](int n) {
            QByteArray text = "[";
            for (int i = 0; i < n; ++i)
                text += "{},";
            text += "{}]";
            return text;
        };
        auto bestOfFive = [](const QByteArray& text) {
            qint64 best = std::numeric_limits<qint64>::max();
            for (int run = 0; run < 5; ++run) {
                QElapsedTimer timer;
                timer.start();
                const Json value = parseJsonText(std::string_view(text.constData(), std::size_t(text.size())));
                // The clock is read while the value still exists, so the time to destroy it is not
                // counted.
                best = std::min(best, timer.nsecsElapsed());
                if (!value.is_array())
                    return qint64(-1);
            }
            return best;
        };
        const qint64 small = bestOfFive(list(20000));
        QVERIFY(small > 0);
        const qint64 large = bestOfFive(list(160000));
        // The longer list is 8 times the shorter. Linear reading gives about 8, quadratic about
        // 64, and the bound of 24 leaves room for noise below while still catching the latter.
        QVERIFY2(large < 24 * small,
            qPrintable(QStringLiteral("%1 ns for 20 000, %2 ns for 160 000").arg(small).arg(large)));
    }

    // A page is asked for with a size; one holding more records than that is refused
    // before any of them is read.
    void aPageOfMoreRecordsThanAskedForIsRefused()
    {
        QByteArray records;
        // 21 records are one more than the page size asked for; the comma goes before each record
        // but the first, to keep the list valid.
        for (int i = 1; i <= 21; ++i)
            records += QByteArray(i > 1 ? "," : "") + R"({"id":)" + QByteArray::number(i) + "}";
        server.enqueue(ScriptedReply::json(
            200, R"({"data":{"current_page":1,"total_page":1,"total_records":21,"data":[)" + records + "]}}"));
        const QString text = failureText(BookService(settings()).fetch(1));
        QVERIFY2(text.contains(QLatin1String("holds 21 records, more than the 20 asked for")), qPrintable(text));
    }

    // A redirect is a failure like any other answer outside 200..299: the token never
    // follows it to another host.
    void aRedirectIsNotFollowed()
    {
        // A second server on a port of its own plays the other host, so a followed redirect would
        // show up as a request there.
        FakeServer elsewhere;
        awaitTask(SharedKeyValue().setToken(QStringLiteral("desk-token")));
        ScriptedReply moved = ScriptedReply::json(302, "{}");
        moved.extraHeaders = {"Location: " + elsewhere.apiRoot().toEncoded() + "books"};
        server.enqueue(moved);
        QVERIFY(!failureText(BookService(settings()).fetch(1)).isEmpty());
        // Gives a request sent in the background time to arrive; counting at once could find 0
        // simply because it was still on its way.
        QTest::qWait(100);
        QCOMPARE(elsewhere.requestCount(), 0);
        awaitTask(SharedKeyValue().deleteToken());
    }

    // The receive time-out counts gaps; a reply that keeps coming, however slowly, is
    // stopped by the request's own deadline, with its own message.
    void aReplyThatKeepsComingIsStoppedAtTheDeadline()
    {
        ServiceSettings s = settings();
        // The gap limit is ten times the deadline and longer than the 3 s pause, so only the
        // deadline can end this request.
        s.receiveTimeout = std::chrono::seconds(10);
        s.requestDeadline = std::chrono::seconds(1);
        ScriptedReply dripping
            = ScriptedReply::json(200, R"({"data":{"current_page":1,"total_page":1,"total_records":0,"data":[]}})");
        dripping.pauseAfter = 10;
        dripping.pauseMs = 3000;
        server.enqueue(dripping);
        QElapsedTimer timer;
        timer.start();
        const QString text = failureText(BookService(s).fetch(1));
        QVERIFY2(text.contains(QLatin1String("took longer than 1 s")), qPrintable(text));
        // The pause lasts 3000 ms, so ending before 2900 shows that the client stopped by itself
        // and did not wait for the next bytes.
        QVERIFY(timer.elapsed() < 2900);
    }

    void droppedConnection()
    {
        server.enqueue(ScriptedReply::dropped());
        // Asks only for some text, since no particular wording is required of a connection that
        // breaks off.
        QVERIFY(!failureText(BookService(settings()).fetch(1)).isEmpty());
    }

    // However fast an endless answer comes, the client holds at most the limit and one
    // read buffer of it: bytes are counted as they arrive and the reply stops at once.
    void anEndlessReplyAtFullSpeedStaysWithinTheLimit()
    {
        if (!resetPeak())
            QSKIP("the peak of resident memory cannot be reset here");
        constexpr qint64 limit = 32LL * 1024 * 1024;
        EndlessReply endless(1024LL * 1024 * 1024);  // stops at 1 GiB, so a failing client stays alive
        ServiceSettings s = settings();
        s.baseUrl = endless.apiRoot();
        s.maxReplyBytes = limit;
        // Taken just before the request, after the server thread and settings exist, so that their
        // memory is not counted as growth. The peak is then reset a second time to start from the
        // same moment.
        const qint64 before = statusKiB("VmRSS") * 1024;
        QVERIFY(resetPeak());
        const QString text = failureText(BookService(s).fetch(1));
        const qint64 grown = statusKiB("VmHWM") * 1024 - before;
        QVERIFY2(text.contains(QLatin1String("too large")), qPrintable(text));
        // The allowance is 32 + 16 = 48 MiB, the margin being for read buffers and other small
        // needs. A client that first gathered the whole reply could grow towards 1 GiB, far past
        // it.
        QVERIFY2(grown < limit + 16 * 1024 * 1024,
            qPrintable(QStringLiteral("grew by %1 MiB for a limit of %2 MiB (%3 MiB sent)")
                           .arg(grown >> 20)
                           .arg(limit >> 20)
                           .arg(endless.sent() >> 20)));
    }

    void hugeReplyIsRefused()
    {
        ServiceSettings s = settings();
        s.maxReplyBytes = 1000;
        // The text is valid JSON of about 50 000 bytes against a limit of 1000, so its size is
        // what gets it refused, before its content matters.
        server.enqueue(ScriptedReply::json(200, "{\"data\":\"" + QByteArray(50000, 'x') + "\"}"));
        QVERIFY(failureText(BookService(s).fetch(1)).contains(QStringLiteral("too large")));
    }
};

// Only an event loop is needed for the network calls, so no display is required to run these
// tests.
QTEST_GUILESS_MAIN(ServicesTest)
#include "tst_services.moc"
