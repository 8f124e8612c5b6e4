#pragma once

#include "core/service/service_settings.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <deque>

class QIODevice;
class QNetworkRequest;

// The rules every request of the program keeps, whoever sends it (the service core,
// the address check, the picture loader): how long it may take, how much of an answer
// is held, which authorities are trusted where, that no redirect is followed, and how
// the ways a transfer can end are told apart. Each sender still makes its own client;
// only these rules are shared.
namespace NetworkPolicy {

// What one transfer may cost.
struct Limits {
    std::chrono::milliseconds connect{60000};  // from sending until the request is on the wire
    std::chrono::milliseconds receive{60000};  // the longest gap between arriving bytes
    // The whole transfer; zero: none (a download that keeps arriving takes what it takes).
    std::chrono::milliseconds deadline{std::chrono::minutes(5)};
    qint64 maxBytes = 64LL * 1024 * 1024;  // the largest answer held (a streamed one is not held)

    // The service's own requests, as the settings give them.
    static Limits of(const ServiceSettings& settings);
};

// Bytes Qt may hold for a reply before it stops reading the socket. Whatever the
// line's speed, an answer costs at most the limit plus this.
inline constexpr qint64 readBuffer = 256 * 1024;

// Makes a request keep the rules: the library's own authorities are trusted for its
// own origin only (in addition to the system's), no redirect is followed (it would
// carry the headers and that trust to wherever it points), and HTTP/1.1 only, whose
// reading Qt holds back when the reply's buffer is full.
void prepare(QNetworkRequest& request, const ServiceSettings& library);

}  // namespace NetworkPolicy

// One request's reply under the rules. It takes the reply over (deleted from the
// event loop when this goes), runs the time-outs, reads the answer as it arrives and
// stops it in the same turn once it passes the limit, keeps the certificate errors to
// name the cause, and says how the transfer ended.
//
// `ended` is emitted once, from the event loop, never inside the reply's own signals:
// a waiting request may resume and delete this object from there.
class GuardedReply : public QObject {
    Q_OBJECT
public:
    enum class End {
        Running,
        Answered,  // the server answered (any status; see status())
        ConnectTimeout,
        ReceiveTimeout,
        Deadline,
        TooLarge,
        Cancelled,  // cancel() was called
        Refused,
        NoSuchHost,
        Certificate,
        SinkFailed,  // the streamed answer could not be written (see problem())
        OtherError,
    };

    GuardedReply(QNetworkReply* reply, const NetworkPolicy::Limits& limits, QObject* parent = nullptr);
    ~GuardedReply() override;

    // Stops waiting for the answer; the transfer ends as Cancelled (if it is still running).
    void cancel();
    // A successful answer's body goes to `sink` as it arrives, however large, instead of
    // being held; any other answer is held as usual (it carries the service's message).
    // Set before the event loop runs again; the sink must outlive the transfer.
    void streamTo(QIODevice* sink) { m_sink = sink; }
    // Bytes of the body received so far (written to the sink when streamed).
    qint64 received() const { return m_received; }
    // Whether the answer's body went to the sink (a success, with a sink set).
    bool streamed() const { return m_streaming; }

    End end() const { return m_end; }
    // Whether the whole request was handed to the server (its answer may be lost).
    bool requestSent() const { return m_requestSent; }
    // The HTTP status (0 when there was no answer).
    int status() const { return m_status; }
    QByteArray contentType() const { return m_contentType; }
    // A redirect's target, resolved against the request's address (empty for any other answer).
    QUrl redirectTarget() const { return m_redirectTarget; }
    // The answer's body (for Answered; empty for any other end).
    QByteArray takeBody();
    // What went wrong, for a transfer without an answer: Qt's own text, or the
    // certificate's cause in words.
    QString problem() const { return m_problem; }
    const NetworkPolicy::Limits& limits() const { return m_limits; }

Q_SIGNALS:
    void progressed(qint64 received, qint64 total);
    void ended();

private:
    void readArrived();
    void dataArrived();
    void connected();
    void stop(End why);
    void finished();

    QPointer<QNetworkReply> m_reply;  // gone with its client, if that goes first
    QIODevice* m_sink = nullptr;
    bool m_streaming = false;  // the answer is a success and goes to the sink
    NetworkPolicy::Limits m_limits;
    QTimer m_connectTimer;
    QTimer m_receiveTimer;
    QTimer m_deadlineTimer;
    // The body as read, piece by piece: one piece is freed as it joins the whole, so
    // the answer is never held twice (a growing array would be copied as it grows).
    std::deque<QByteArray> m_pieces;
    qint64 m_received = 0;
    QList<QSslError> m_certificateErrors;
    QString m_problem;
    int m_status = 0;
    QByteArray m_contentType;
    QUrl m_redirectTarget;
    End m_end = End::Running;
    bool m_requestSent = false;
    bool m_finished = false;
};
