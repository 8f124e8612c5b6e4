#pragma once

#include "core/service/service_settings.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QUrl>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

// What the fake server received: one HTTP request, unparsed beyond its parts.
struct RecordedRequest {
    QByteArray method;
    QByteArray path;  // raw, still percent-encoded, without the query
    QByteArray query;  // raw text after "?", empty when none
    bool hasQuery = false;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
};

// How the fake server answers one request.
struct ScriptedReply {
    enum class Action { Answer, DropConnection, NeverAnswer };

    Action action = Action::Answer;
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QByteArray> extraHeaders;  // whole header lines, e.g. "Location: http://…"
    int delayMs = 0;
    // Announce the full length but send only this many body bytes, then close.
    int truncateAt = -1;
    // Send no Content-Length: the body ends when the connection closes.
    bool omitLength = false;
    // Send this many body bytes, wait pauseMs, then send the rest.
    int pauseAfter = -1;
    int pauseMs = 0;

    static ScriptedReply json(int status, const QByteArray& body);
    static ScriptedReply dropped();
    static ScriptedReply silent();
};
// Replies are columns of data-driven tests.
Q_DECLARE_METATYPE(ScriptedReply)

// A scriptable HTTP/1.1 server on 127.0.0.1 with its own thread. It records every
// request and answers them in order with the scripted replies (the default reply
// once the script runs out). Every connection is closed after its reply.
class FakeServer {
public:
    FakeServer();
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    quint16 port() const { return m_port; }
    // http://127.0.0.1:<port>/api/
    QUrl apiRoot() const;
    // Settings that send every request here (the other settings as the program's type has them).
    ServiceSettings settings() const;

    void enqueue(ScriptedReply reply);
    void setDefaultReply(ScriptedReply reply);
    // Answers by request once the script runs out (before the default reply), for tests
    // that open whole screens whose requests come in no fixed order. It runs on the
    // server's threads, so it must only read what it captured.
    using Responder = std::function<ScriptedReply(const RecordedRequest&)>;
    void setResponder(Responder responder);
    // The question what the library offers beyond its catalogue, accounts and lends (GET /api/capabilities),
    // which the administration asks once per library whatever screen a test opens: it
    // takes no scripted reply and is not among requests(). It is answered with the reply
    // set here, else by the responder, else with the 404 of a library that offers nothing more.
    void setCapabilities(ScriptedReply reply);
    int capabilityQuestions() const;
    std::vector<RecordedRequest> requests() const;
    RecordedRequest lastRequest() const;
    int requestCount() const;
    void clearRequests();
    // Forgets the requests, the script and the responder; the default reply is {"data":null} again.
    void reset();

private:
    void acceptLoop();
    void reapFinishedWorkers();
    void serve(int fd);
    ScriptedReply nextReply(const RecordedRequest& request);
    ScriptedReply capabilitiesReply(const RecordedRequest& request);
    bool sleepUnlessStopping(int ms);

    int m_listenFd = -1;
    int m_wakePipe[2] = {-1, -1};
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;
    std::map<std::thread::id, std::thread> m_workers;  // the accept thread's, then the destructor's
    std::vector<std::thread::id> m_finishedWorkers;  // guarded by m_mutex; joined at the next accept
    std::set<int> m_openConnections;  // guarded by m_mutex; shut down on stop so no worker waits on a silent client

    mutable std::mutex m_mutex;
    std::condition_variable m_stopSignal;
    std::deque<ScriptedReply> m_script;
    ScriptedReply m_defaultReply;
    Responder m_responder;
    std::optional<ScriptedReply> m_capabilities;
    int m_capabilityQuestions = 0;
    std::vector<RecordedRequest> m_requests;
};
