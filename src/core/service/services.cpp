/*
 * Carries every endpoint call to the service and back. The verb methods all lead to send, which
 * encodes the body, adds the stored token and waits for the reply while a watch guards time and
 * size. A reply with a 2xx status is returned decoded; the other endings are thrown, as a
 * FailedRequest or, for an expired session, a SessionEndedError. Each request has its own network
 * client and its own copy of the settings, so it does not depend on the wrapper that started it.
 */
#include "core/service/services.h"

#include "core/service/certificate_problem.h"
#include "database/shared_key_value.h"
#include "models/decode_error.h"
#include "models/json_text.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

namespace {

// The request ends while the reply is still emitting its signals: objects of the
// request are deleted from the event loop, not in the middle of that.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// Watches one reply for the connect and receive time-outs and the size limit.
// A time-out aborts the reply; the reason is kept because Qt reports every abort
// alike.
class ReplyWatch {
public:
    // None means that the reply ended by itself, well or badly, and that Qt's own error applies.
    enum class Stop { None, ConnectTimeout, ReceiveTimeout, Deadline, TooLarge };

    // The handlers use this, so they must not run after the watch is gone. The reply outlives it
    // until the event loop deletes it, which is why the reply's signals are connected with a
    // member timer as context: its destruction cuts them.
    ReplyWatch(QNetworkReply* reply, const ServiceSettings& settings)
        : m_reply(reply)
        , m_receiveMs(int(settings.receiveTimeout.count()))
    {
        m_connectTimer.setSingleShot(true);
        m_receiveTimer.setSingleShot(true);
        m_deadlineTimer.setSingleShot(true);
        QObject::connect(&m_connectTimer, &QTimer::timeout, reply, [this] { stop(Stop::ConnectTimeout); });
        QObject::connect(&m_deadlineTimer, &QTimer::timeout, reply, [this] { stop(Stop::Deadline); });
        QObject::connect(&m_receiveTimer, &QTimer::timeout, reply, [this] { stop(Stop::ReceiveTimeout); });
        QObject::connect(reply, &QNetworkReply::requestSent, &m_receiveTimer, [this] { connected(); });
        // Bytes going out prove that the connection stands, so only the connect time-out ends
        // here; the receive time-out is not started by an upload.
        QObject::connect(reply, &QNetworkReply::uploadProgress, &m_receiveTimer, [this](qint64 sent, qint64) {
            if (sent > 0)
                m_connectTimer.stop();
        });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &m_receiveTimer, [this] { dataArrived(); });
        QObject::connect(reply, &QNetworkReply::downloadProgress, &m_receiveTimer,
            [this, max = settings.maxReplyBytes](qint64 received, qint64 total) {
                // An unknown length arrives as -1 and never exceeds the limit, so then only the
                // received bytes decide. A declared length above the limit stops the reply without
                // waiting for the bytes.
                if (received > max || total > max)
                    stop(Stop::TooLarge);
                else
                    dataArrived();
            });
        m_connectTimer.start(int(settings.connectTimeout.count()));
        // Progress never restarts this timer, so it bounds the whole request.
        m_deadlineTimer.start(int(settings.requestDeadline.count()));
    }

    Stop reason() const { return m_reason; }

private:
    void connected()
    {
        m_connectTimer.stop();
        // When reply data has already started the timer, its running period is left as it is.
        if (!m_receiveTimer.isActive())
            m_receiveTimer.start(m_receiveMs);
    }
    void dataArrived()
    {
        m_connectTimer.stop();
        // Starting a running timer begins its period anew. With 60000 ms, data at 0 s and at 50 s
        // moves the time-out to 110 s.
        m_receiveTimer.start(m_receiveMs);
    }
    void stop(Stop why)
    {
        // The first reason wins. Data that arrives before the queued abort can start the receive
        // timer again, but a later time-out then changes nothing.
        if (m_reason != Stop::None)
            return;
        m_reason = why;
        m_connectTimer.stop();
        m_receiveTimer.stop();
        m_deadlineTimer.stop();
        // Aborting finishes the reply at once, which resumes and may end the waiting
        // request; let the timer's signal return first.
        QTimer::singleShot(0, m_reply, [reply = m_reply] { reply->abort(); });
    }

    QNetworkReply* m_reply;
    int m_receiveMs;
    QTimer m_connectTimer;
    QTimer m_receiveTimer;
    QTimer m_deadlineTimer;
    Stop m_reason = Stop::None;
};

bool isJsonContentType(const QByteArray& contentType)
{
    // Parameters are cut off, so "application/json; charset=utf-8" matches. The suffix test also
    // admits types such as "application/problem+json".
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    return type == "application/json" || type.endsWith("+json");
}

// Problems are handed back as text instead of thrown, so an error status with an unreadable body
// still reaches the caller as that status. For a 2xx reply, replyObject turns the text into a
// DecodeError.
void decodeBody(const QByteArray& raw, const QByteArray& contentType, Json& body, QString& problem)
{
    // An empty body is no problem in itself: body stays null, and only a reader that needs an
    // object objects.
    if (raw.isEmpty())
        return;
    if (!isJsonContentType(contentType)) {
        problem = QStringLiteral("the reply is not JSON (%1)")
                      .arg(QString::fromLatin1(contentType.isEmpty() ? "no content type" : contentType));
        return;
    }
    try {
        body = parseJsonText(std::string_view(raw.constData(), std::size_t(raw.size())));
    } catch (const Json::exception& e) {
        problem = QStringLiteral("the reply is not valid JSON (%1)").arg(QString::fromUtf8(e.what()));
    } catch (const DecodeError& e) {
        problem = QString::fromUtf8(e.what());
    }
}

QString joinUrl(const QString& base, const QString& path)
{
    if (base.endsWith(QLatin1Char('/')) && path.startsWith(QLatin1Char('/')))
        return base + path.mid(1);
    return base + path;
}

}  // namespace

Services::Services(ServiceSettings settings)
    : m_settings(std::move(settings))
{
}

// The path must arrive already encoded, as pathSegment leaves it; only the query's keys and values
// are encoded here. A page of "2" and a limit without value give "?page=2&limit".
QUrl Services::urlFor(const QString& path, const QueryParams& query) const
{
    QString text = joinUrl(m_settings.baseUrl.toString(QUrl::FullyEncoded), path);
    QStringList pairs;
    for (const auto& [key, value] : query) {
        QString pair = QString::fromLatin1(QUrl::toPercentEncoding(key));
        if (value)
            pair += QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(*value));
        pairs.append(pair);
    }
    if (!pairs.isEmpty())
        text += QLatin1Char('?') + pairs.join(QLatin1Char('&'));
    return QUrl::fromEncoded(text.toLatin1(), QUrl::StrictMode);
}

// This is no coroutine itself: it starts send, which takes its arguments by value, so a path built
// as a temporary by the caller may vanish while the request runs.
QCoro::Task<Reply> Services::get(const QString& path, QueryParams query)
{
    return send("GET", path, std::move(query), {});
}

// The body may be JSON or a multipart form; send picks the encoding by the type it holds.
QCoro::Task<Reply> Services::post(const QString& path, RequestBody body)
{
    return send("POST", path, {}, std::move(body));
}

QCoro::Task<Reply> Services::put(const QString& path, Json body)
{
    return send("PUT", path, {}, RequestBody(std::move(body)));
}

QCoro::Task<Reply> Services::del(const QString& path)
{
    return send("DELETE", path, {}, {});
}

QCoro::Task<Reply> Services::send(QByteArray verb, QString path, QueryParams query, RequestBody body)
{
    // Everything this request needs is copied now: the wrapper may be gone after
    // the first wait.
    const ServiceSettings settings = m_settings;
    // The last use of the wrapper's own members, which is why it stands before the first co_await.
    QNetworkRequest request(urlFor(path, query));

    QByteArray data;
    if (const auto* json = std::get_if<Json>(&body)) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json; charset=utf-8"));
        data = QByteArray::fromStdString(json->dump());
    } else if (const auto* form = std::get_if<MultipartForm>(&body)) {
        // One boundary serves both the header and the body; a second call would give a different
        // one.
        const QByteArray boundary = MultipartForm::newBoundary();
        request.setHeader(QNetworkRequest::ContentTypeHeader, MultipartForm::contentType(boundary));
        data = form->encode(boundary);
    }

    // Request hook: JSON replies, and the bearer token as it is stored right now.
    request.setRawHeader("Accept", "application/json");
    auto reading = SharedKeyValue().getToken();
    const std::optional<QString> token = co_await std::move(reading);
    // A missing or empty token sends no Authorization header at all, which is the case before
    // sign-in.
    if (token && !token->isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());

    settings.applyTrust(request);
    // A redirect is an answer outside 200..299 like any other: following it would
    // send the token wherever the redirect points.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    // A new client for every request: nothing is shared between requests.
    std::unique_ptr<QNetworkAccessManager, DeleteLater> client(new QNetworkAccessManager);
    // Without a body the overload without data is used. A form without parts still has its closing
    // line to send.
    std::unique_ptr<QNetworkReply, DeleteLater> reply(std::holds_alternative<std::monostate>(body)
            ? client->sendCustomRequest(request, verb)
            : client->sendCustomRequest(request, verb, data));
    // Declared after the reply so that it is destroyed first, while the reply it points to still
    // exists.
    ReplyWatch watch(reply.get(), settings);
    // A certificate that fails verification ends the request before anything of it is
    // sent; nothing here ever ignores the errors. They are kept to name the cause.
    auto certificateErrors = std::make_shared<QList<QSslError>>();
    // Connected before the wait, because the errors are reported while the coroutine is suspended.
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, reply.get(),
        [certificateErrors](const QList<QSslError>& errors) { *certificateErrors = errors; });
    co_await reply.get();

    FailedRequest failure;
    failure.endpointPath = path;
    // The watch is asked before Qt's error and status. An abort in the middle of a body can leave
    // a valid 200 behind, and the partial data would otherwise be decoded as an answer.
    switch (watch.reason()) {
    case ReplyWatch::Stop::ConnectTimeout:
        failure.transport = FailedRequest::Transport::ConnectTimeout;
        failure.description = QStringLiteral("Connecting timed out [%1ms]").arg(settings.connectTimeout.count());
        throw failure;
    case ReplyWatch::Stop::ReceiveTimeout:
        failure.transport = FailedRequest::Transport::ReceiveTimeout;
        failure.description = QStringLiteral("Receiving data timeout[%1ms]").arg(settings.receiveTimeout.count());
        throw failure;
    case ReplyWatch::Stop::Deadline:
        // The deadline shares the transport value of the receive time-out; only the description
        // tells them apart. Five minutes read as "longer than 300 s".
        failure.transport = FailedRequest::Transport::ReceiveTimeout;
        failure.description
            = QStringLiteral("The request took longer than %1 s and was stopped")
                  .arg(std::chrono::duration_cast<std::chrono::seconds>(settings.requestDeadline).count());
        throw failure;
    case ReplyWatch::Stop::TooLarge:
        failure.transport = FailedRequest::Transport::OtherError;
        failure.description = QStringLiteral("The reply is too large (more than %1 bytes)").arg(settings.maxReplyBytes);
        throw failure;
    case ReplyWatch::Stop::None:
        break;
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Codes below 200 are connection and proxy failures; from 200 on, Qt merely
    // mirrors the HTTP status the service answered with.
    if (!status.isValid()
        || (reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied)) {
        // Certificate trouble is separated first, since the mapping below would make it
        // OtherError. The collected errors name the cause; a handshake that failed without any
        // leaves only Qt's text.
        if (!certificateErrors->isEmpty() || reply->error() == QNetworkReply::SslHandshakeFailedError) {
            failure.transport = FailedRequest::Transport::Certificate;
            failure.description = certificateErrors->isEmpty()
                ? QStringLiteral("The secure connection failed: %1").arg(reply->errorString())
                : certificateProblem(*certificateErrors, request.url().host());
            throw failure;
        }
        failure.transport = reply->error() == QNetworkReply::ConnectionRefusedError ? FailedRequest::Transport::Refused
            : reply->error() == QNetworkReply::HostNotFoundError ? FailedRequest::Transport::NoSuchHost
                                                                 : FailedRequest::Transport::OtherError;
        failure.description = reply->errorString();
        throw failure;
    }

    const QByteArray raw = reply->readAll();
    // The lambda owns copies of all it needs and touches neither the reply nor the wrapper,
    // because it may run on a worker thread.
    auto decode = [raw, type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), code = status.toInt()] {
        Reply decoded;
        decoded.status = code;
        decoded.bytes = raw.size();
        decodeBody(raw, type, decoded.body, decoded.bodyProblem);
        return decoded;
    };
    Reply answer;
    // A small body is decoded on the spot; a larger one goes to a worker so that parsing does not
    // block the thread that started the request.
    if (raw.size() <= Reply::workerThreshold) {
        answer = decode();
    } else {
        // The request resumes here, on the thread it started on.
        auto decoding = QtConcurrent::run(std::move(decode));
        answer = co_await std::move(decoding);
    }
    // A 2xx answer is returned even when its body could not be decoded; bodyProblem then carries
    // the reason to whoever reads the body.
    if (answer.status >= 200 && answer.status <= 299)
        co_return answer;

    // Error hook: outside sign-in, a 401 means the session is over.
    if (answer.status == 401 && !path.contains(QLatin1String("/auth/login"))) {
        // The token is gone before the callback runs, so the sign-in screen does not start with
        // the ended session's token. A 401 from sign-in itself skips this and is thrown below as a
        // FailedRequest.
        auto clearing = SharedKeyValue().deleteToken();
        co_await std::move(clearing);
        // Calling an empty std::function would throw and replace the SessionEndedError.
        if (settings.onSessionEnded)
            settings.onSessionEnded();
        throw SessionEndedError();
    }
    // The transport keeps its default, Answered, so callers can tell a refusal by the service from
    // a request that got no answer.
    failure.status = answer.status;
    failure.body = std::move(answer.body);
    throw failure;
}
