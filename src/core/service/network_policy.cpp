#include "core/service/network_policy.h"

#include "core/service/certificate_problem.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace NetworkPolicy {

Limits Limits::of(const ServiceSettings& settings)
{
    return {settings.connectTimeout, settings.receiveTimeout, settings.requestDeadline, settings.maxReplyBytes};
}

void prepare(QNetworkRequest& request, const ServiceSettings& library)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // HTTP/2 has a flow control of its own, which Qt does not tie to the reply's buffer.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (library.authorities.isEmpty())
        return;
    const auto origin = QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo;
    if (request.url().adjusted(origin) != library.baseUrl.adjusted(origin))
        return;
    QSslConfiguration configuration = request.sslConfiguration();
    configuration.addCaCertificates(library.authorities);
    request.setSslConfiguration(configuration);
}

}  // namespace NetworkPolicy

GuardedReply::GuardedReply(QNetworkReply* reply, const NetworkPolicy::Limits& limits, QObject* parent)
    : QObject(parent)
    , m_reply(reply)
    , m_limits(limits)
{
    // Qt stops reading the socket once this much waits; readArrived empties it each
    // time, so the answer is counted as it comes and never runs ahead of the count.
    reply->setReadBufferSize(NetworkPolicy::readBuffer);
    m_connectTimer.setSingleShot(true);
    m_receiveTimer.setSingleShot(true);
    m_deadlineTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] { stop(End::ConnectTimeout); });
    connect(&m_receiveTimer, &QTimer::timeout, this, [this] { stop(End::ReceiveTimeout); });
    connect(&m_deadlineTimer, &QTimer::timeout, this, [this] { stop(End::Deadline); });
    connect(reply, &QNetworkReply::requestSent, this, &GuardedReply::connected);
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        if (sent > 0)
            m_connectTimer.stop();
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        m_requestSent = true;  // an answer began: the request was there
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        m_streaming = m_sink && status >= 200 && status <= 299;
        dataArrived();
    });
    connect(reply, &QNetworkReply::readyRead, this, &GuardedReply::readArrived);
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (m_streaming)
            return;  // told as it is written (Qt holds this signal back within 100 ms of the last)
        if (total > m_limits.maxBytes) {
            stop(End::TooLarge);  // announced too large: not one byte more
            return;
        }
        Q_EMIT progressed(received, total);
    });
    // A certificate that fails verification ends the request before anything of it is
    // sent; nothing here ever ignores the errors. They are kept to name the cause.
    connect(reply, &QNetworkReply::sslErrors, this,
        [this](const QList<QSslError>& errors) { m_certificateErrors = errors; });
    connect(reply, &QNetworkReply::finished, this, &GuardedReply::finished);
    m_connectTimer.start(m_limits.connect);
    if (m_limits.deadline.count() > 0)
        m_deadlineTimer.start(m_limits.deadline);
}

GuardedReply::~GuardedReply()
{
    if (!m_reply)
        return;
    m_reply->disconnect(this);
    if (!m_finished)
        m_reply->abort();
    // The reply may be in the middle of emitting a signal of its own.
    m_reply->deleteLater();
}

void GuardedReply::cancel()
{
    stop(End::Cancelled);
}

QByteArray GuardedReply::takeBody()
{
    if (m_pieces.size() == 1) {
        QByteArray whole = std::move(m_pieces.front());
        m_pieces.clear();
        return whole;
    }
    QByteArray whole;
    whole.reserve(m_received);
    while (!m_pieces.empty()) {
        whole.append(m_pieces.front());
        m_pieces.pop_front();
    }
    return whole;
}

void GuardedReply::connected()
{
    m_requestSent = true;
    m_connectTimer.stop();
    if (!m_receiveTimer.isActive())
        m_receiveTimer.start(m_limits.receive);
}

void GuardedReply::dataArrived()
{
    m_connectTimer.stop();
    m_receiveTimer.start(m_limits.receive);
}

void GuardedReply::readArrived()
{
    if (m_end != End::Running)
        return;
    const QByteArray chunk = m_reply->readAll();
    m_received += chunk.size();
    if (m_streaming) {
        if (chunk.isEmpty())
            return;
        if (m_sink->write(chunk) != chunk.size()) {
            m_problem = m_sink->errorString();
            stop(End::SinkFailed);
            return;
        }
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        dataArrived();
        Q_EMIT progressed(m_received, length.isValid() ? length.toLongLong() : -1);
        return;
    } else if (m_received > m_limits.maxBytes) {
        stop(End::TooLarge);
        return;
    } else if (!chunk.isEmpty()) {
        m_pieces.push_back(chunk);
    }
    dataArrived();
}

void GuardedReply::stop(End why)
{
    if (m_end != End::Running)
        return;
    m_end = why;
    m_pieces.clear();
    m_connectTimer.stop();
    m_receiveTimer.stop();
    m_deadlineTimer.stop();
    // Aborting finishes the reply at once, inside this call: finished() only notes it,
    // and the end is told from the event loop.
    if (!m_finished && m_reply)
        m_reply->abort();
}

void GuardedReply::finished()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_end == End::Running)
        readArrived();  // what came with the last signal
    m_connectTimer.stop();
    m_receiveTimer.stop();
    m_deadlineTimer.stop();
    // Read now: the reply may go with its client before these are asked for.
    m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_contentType = m_reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    const QUrl location = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (m_status >= 300 && m_status <= 399 && !location.isEmpty())
        m_redirectTarget = m_reply->url().resolved(location);
    if (m_end == End::Running) {
        const QVariant code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = m_reply->error();
        // Codes below ContentAccessDenied are connection and proxy failures; from there
        // on, Qt merely mirrors the HTTP status the server answered with.
        if (code.isValid() && (error == QNetworkReply::NoError || error >= QNetworkReply::ContentAccessDenied)) {
            m_end = End::Answered;
        } else if (!m_certificateErrors.isEmpty() || error == QNetworkReply::SslHandshakeFailedError) {
            m_end = End::Certificate;
            m_problem = m_certificateErrors.isEmpty()
                ? QStringLiteral("The secure connection failed: %1").arg(m_reply->errorString())
                : certificateProblem(m_certificateErrors, m_reply->url().host());
        } else {
            m_end = error == QNetworkReply::ConnectionRefusedError ? End::Refused
                : error == QNetworkReply::HostNotFoundError        ? End::NoSuchHost
                                                                   : End::OtherError;
            m_problem = m_reply->errorString();
        }
        if (m_end != End::Answered)
            m_pieces.clear();
    }
    QMetaObject::invokeMethod(this, &GuardedReply::ended, Qt::QueuedConnection);
}
