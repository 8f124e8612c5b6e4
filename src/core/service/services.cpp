/*
 * Sends the service's HTTP requests as coroutines and turns each outcome into a Reply or an
 * exception. The verb methods all lead to send, which builds the request, registers a way to stop
 * it, fetches the stored token, waits on a GuardedReply and decodes the JSON, on a worker thread
 * when the body is large. Ends without an answer pass through describeUnanswered; answers outside
 * 200..299 are thrown with their status and body. A Stopping object shared with the tracker and
 * the download control lets a stop work both before and after the reply exists.
 */
#include "core/service/services.h"

#include "core/service/network_policy.h"
#include "core/service/requests_in_flight.h"
#include "core/service/unanswered_write.h"
#include "database/shared_key_value.h"
#include "models/decode_error.h"
#include "models/json_text.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

namespace {

// The client is deleted from the event loop: its reply may still be emitting.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// A request the window stopped waiting for, before or after its reply was made.
struct Stopping {
    // Remembers a stop that comes while there is no reply to cancel yet; send checks it before
    // anything goes out.
    bool asked = false;
    QPointer<GuardedReply> reply;
};

QString stoppedText(bool write, bool sent)
{
    // Only a change gets the assurance that nothing was sent; a stopped GET has the short text
    // either way.
    if (write && !sent)
        return QStringLiteral("Stopped waiting for the library; nothing was sent.");
    return QStringLiteral("Stopped waiting for the library.");
}

// The failure of a request that got no (whole) answer. A change that was sent and
// never answered may have been made: that is said, so that a retry does not make it
// twice; the service's time-outs otherwise keep their own texts.
void describeUnanswered(
    const GuardedReply& reply, const QByteArray& verb, const ServiceSettings& settings, FailedRequest& failure)
{
    using End = GuardedReply::End;
    using Transport = FailedRequest::Transport;
    const End end = reply.end();
    // TooLarge is left out because an answer did arrive there. For other ends of a sent request, a
    // message from unansweredWriteMessage takes precedence over the end's own text, and all but
    // Cancelled are classed as ReceiveTimeout.
    if (end != End::TooLarge && reply.requestSent()) {
        if (const auto unanswered = unansweredWriteMessage(verb, failure.endpointPath)) {
            failure.transport = end == End::Cancelled ? Transport::Cancelled : Transport::ReceiveTimeout;
            failure.description = *unanswered;
            return;
        }
    }
    switch (end) {
    case End::ConnectTimeout:
        failure.transport = Transport::ConnectTimeout;
        failure.description = QStringLiteral("Connecting timed out [%1ms]").arg(settings.connectTimeout.count());
        return;
    case End::ReceiveTimeout:
        failure.transport = Transport::ReceiveTimeout;
        failure.description = QStringLiteral("Receiving data timeout[%1ms]").arg(settings.receiveTimeout.count());
        return;
    case End::Deadline:
        failure.transport = Transport::ReceiveTimeout;
        // The cast drops fractions of a second: the default five minutes read as 300 s, while 1500
        // ms would read as 1 s.
        failure.description
            = QStringLiteral("The request took longer than %1 s and was stopped")
                  .arg(std::chrono::duration_cast<std::chrono::seconds>(settings.requestDeadline).count());
        return;
    case End::TooLarge:
        failure.transport = Transport::OtherError;
        failure.description = QStringLiteral("The reply is too large (more than %1 bytes)").arg(settings.maxReplyBytes);
        return;
    case End::Cancelled:
        failure.transport = Transport::Cancelled;
        failure.description = stoppedText(verb != "GET", reply.requestSent());
        return;
    case End::SinkFailed:
        failure.transport = Transport::OtherError;
        failure.description = QStringLiteral("The file could not be written: %1").arg(reply.problem());
        return;
    case End::Certificate:
        failure.transport = Transport::Certificate;
        break;
    case End::Refused:
        failure.transport = Transport::Refused;
        break;
    case End::NoSuchHost:
        failure.transport = Transport::NoSuchHost;
        break;
    case End::Running:
    case End::Answered:
    case End::OtherError:
        failure.transport = Transport::OtherError;
        break;
    }
    // Reached by the cases that break: they set only the transport, and the text is the one the
    // reply kept.
    failure.description = reply.problem();
}

bool isJsonContentType(const QByteArray& contentType)
{
    // Parameters and case are ignored: "Application/JSON; charset=utf-8" becomes
    // "application/json", and "application/problem+json" passes by its suffix.
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    return type == "application/json" || type.endsWith("+json");
}

void decodeBody(const QByteArray& raw, const QByteArray& contentType, Json& body, QString& problem)
{
    // An empty body is no problem: body stays null and the problem text stays empty, whatever the
    // content type.
    if (raw.isEmpty())
        return;
    if (!isJsonContentType(contentType)) {
        problem = QStringLiteral("the reply is not JSON (%1)")
                      .arg(QString::fromLatin1(contentType.isEmpty() ? "no content type" : contentType));
        return;
    }
    // Parse failures become text instead of leaving this function, so send can still judge the
    // answer by its status.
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
    // Both sides may carry the slash: "/api/" and "/books" give "/api/books", not "/api//books".
    if (base.endsWith(QLatin1Char('/')) && path.startsWith(QLatin1Char('/')))
        return base + path.mid(1);
    return base + path;
}

}  // namespace

void DownloadControl::cancel()
{
    // The flag outlasts the call, so a download cancelled before send has set m_stop is still
    // stopped when send reads it.
    m_cancelled = true;
    if (m_stop)
        m_stop();
}

Services::Services(ServiceSettings settings)
    : m_settings(std::move(settings))
{
}

QUrl Services::urlFor(const QString& path, const QueryParams& query) const
{
    // The path is joined as encoded text and not encoded again, so callers must have escaped its
    // variable parts already, as pathSegment does.
    QString text = joinUrl(m_settings.baseUrl.toString(QUrl::FullyEncoded), path);
    QStringList pairs;
    for (const auto& [key, value] : query) {
        QString pair = QString::fromLatin1(QUrl::toPercentEncoding(key));
        // An absent value differs from an empty one: q="a b" followed by a bare "all" gives
        // "?q=a%20b&all", while an empty value would keep its "=".
        if (value)
            pair += QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(*value));
        pairs.append(pair);
    }
    if (!pairs.isEmpty())
        text += QLatin1Char('?') + pairs.join(QLatin1Char('&'));
    return QUrl::fromEncoded(text.toLatin1(), QUrl::StrictMode);
}

QCoro::Task<Reply> Services::get(const QString& path, QueryParams query)
{
    // This is no coroutine itself; send takes its arguments by value, so they live in its frame
    // even if the caller's string goes away during the wait.
    return send("GET", path, std::move(query), {});
}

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

QCoro::Task<Reply> Services::download(const QString& path, QIODevice& sink, std::shared_ptr<DownloadControl> control)
{
    // The sink is passed as a bare pointer and must outlive the task. The control must not be
    // null, since the progress handler uses it unchecked.
    return send("GET", path, {}, {}, Streamed{&sink, std::move(control)});
}

QCoro::Task<Reply> Services::send(QByteArray verb, QString path, QueryParams query, RequestBody body, Streamed streamed)
{
    // Everything this request needs is copied now: the wrapper may be gone after
    // the first wait.
    const ServiceSettings settings = m_settings;
    QNetworkRequest request(urlFor(path, query));

    QByteArray data;
    if (const auto* json = std::get_if<Json>(&body)) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json; charset=utf-8"));
        data = QByteArray::fromStdString(json->dump());
    } else if (const auto* form = std::get_if<MultipartForm>(&body)) {
        // The header and the encoded body must carry the same boundary, or the server could not
        // split the parts.
        const QByteArray boundary = MultipartForm::newBoundary();
        request.setHeader(QNetworkRequest::ContentTypeHeader, MultipartForm::contentType(boundary));
        data = form->encode(boundary);
    }

    NetworkPolicy::prepare(request, settings);

    // The window may stop waiting (its busy overlay's Cancel) at any point from here.
    const bool write = verb != "GET";
    // Shared ownership keeps this valid for whoever still holds the stop function after the
    // request is over.
    auto stopping = std::make_shared<Stopping>();
    const auto stop = [stopping] {
        stopping->asked = true;
        if (stopping->reply)
            stopping->reply->cancel();
    };
    // Lives until the coroutine ends, so the request counts as waiting through decoding and token
    // removal too, and leaves the tracker on a throw as well.
    RequestsInFlight::Entry waiting;
    if (settings.inFlight)
        waiting = settings.inFlight->enter(write, stop);
    if (streamed.control) {
        streamed.control->m_stop = stop;
        if (streamed.control->cancelled())
            stopping->asked = true;
    }

    // Request hook: JSON replies (a download takes what it is given), and the bearer
    // token as it is stored right now.
    request.setRawHeader("Accept", streamed.sink ? "*/*" : "application/json");
    auto reading = SharedKeyValue().getToken();
    const std::optional<QString> token = co_await std::move(reading);
    if (token && !token->isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());

    FailedRequest failure;
    failure.endpointPath = path;
    // Last check before sending. Nothing is awaited from here until stopping->reply is set, so no
    // stop from the event loop can fall in between.
    if (stopping->asked) {
        failure.transport = FailedRequest::Transport::Cancelled;
        failure.description = stoppedText(write, false);
        throw failure;
    }

    // A new client for every request: nothing is shared between requests.
    std::unique_ptr<QNetworkAccessManager, DeleteLater> client(new QNetworkAccessManager);
    NetworkPolicy::Limits limits = NetworkPolicy::Limits::of(settings);
    if (streamed.sink)
        limits.deadline = std::chrono::milliseconds::zero();  // hundreds of MB take their time
    // Declared after the client and so destroyed before it. A request without a body uses the
    // overload that takes no data.
    GuardedReply reply(std::holds_alternative<std::monostate>(body) ? client->sendCustomRequest(request, verb)
                                                                    : client->sendCustomRequest(request, verb, data),
        limits);
    if (streamed.sink) {
        reply.streamTo(streamed.sink);
        QObject::connect(
            &reply, &GuardedReply::progressed, &reply, [control = streamed.control](qint64 got, qint64 of) {
                control->m_received = got;
                if (control->progressed)
                    control->progressed(got, of);
            });
    }
    stopping->reply = &reply;
    co_await qCoro(&reply, &GuardedReply::ended);
    // From here a stop only sets the flag, which is not read again: an answer that has arrived is
    // still delivered.
    stopping->reply = nullptr;
    if (streamed.control) {
        streamed.control->m_stop = nullptr;
        streamed.control->m_received = reply.received();
        streamed.control->m_contentType = reply.contentType();
    }

    if (reply.end() != GuardedReply::End::Answered) {
        describeUnanswered(reply, verb, settings, failure);
        throw failure;
    }

    const int code = reply.status();
    const QByteArray raw = reply.takeBody();
    // Captures copies, not the reply object, because it may run on a worker thread.
    auto decode = [raw, type = reply.contentType(), code] {
        Reply decoded;
        decoded.status = code;
        decoded.bytes = raw.size();
        decodeBody(raw, type, decoded.body, decoded.bodyProblem);
        return decoded;
    };
    Reply answer;
    // A body of exactly 65536 bytes is still decoded here; one more byte sends it to a worker.
    if (raw.size() <= Reply::workerThreshold) {
        answer = decode();
        // A streamed body was not held, so raw is empty and its size of 0 is replaced by the count
        // that went to the sink.
        if (reply.streamed())
            answer.bytes = reply.received();
    } else {
        // The request resumes here, on the thread it started on.
        auto decoding = QtConcurrent::run(std::move(decode));
        answer = co_await std::move(decoding);
    }
    // A success whose body could not be decoded is returned too, with the reason in bodyProblem.
    if (answer.status >= 200 && answer.status <= 299)
        co_return answer;

    // Error hook: outside sign-in, a 401 means the session is over.
    if (answer.status == 401 && !path.contains(QLatin1String("/auth/login"))) {
        // The token is removed before the callback runs, so whatever the callback starts no longer
        // finds the old one.
        auto clearing = SharedKeyValue().deleteToken();
        co_await std::move(clearing);
        if (settings.onSessionEnded)
            settings.onSessionEnded();
        throw SessionEndedError();
    }
    // Also reached by a 401 from sign-in, where it means a failed attempt and not an ended
    // session, and by redirects, which are not followed.
    failure.status = answer.status;
    failure.body = std::move(answer.body);
    throw failure;
}
