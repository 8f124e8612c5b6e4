/*
 * Asks an address for one page of books and sorts what happens into an outcome with a message.
 * Signal handlers record certificate errors and an oversized reply while the coroutine waits. Once
 * the reply has finished, those records are examined first, then the transport error, and last the
 * status and body. That order matters, because an aborted reply looks like a time-out to the later
 * steps.
 */
#include "core/service/address_check.h"

#include "core/service/certificate_problem.h"
#include "models/json_text.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

namespace {

// The check resumes inside the reply's finished signal: the reply and its manager are
// deleted from the event loop, not in the middle of that.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// A page of books as the service sends it: {"data": {"current_page": …, "data": [records]}}.
bool looksLikeABooksPage(const QByteArray& body)
{
    // Each key is tested with contains before it is read, since indexing a constant JSON object by
    // a missing key is undefined. Text that does not parse throws and counts as no match.
    try {
        const Json reply = parseJsonText(std::string_view(body.constData(), std::size_t(body.size())));
        if (!reply.is_object() || !reply.contains("data") || !reply["data"].is_object())
            return false;
        const Json& page = reply["data"];
        return page.contains("data") && page["data"].is_array() && page.contains("current_page");
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

QCoro::Task<AddressCheck> checkLibraryAddress(ServiceSettings settings, std::chrono::milliseconds timeout)
{
    QNetworkRequest request(QUrl(settings.baseUrl.toString() + QStringLiteral("books?page=1")));
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(int(timeout.count()));
    settings.applyTrust(request);

    std::unique_ptr<QNetworkAccessManager, DeleteLater> client(new QNetworkAccessManager);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(client->get(request));
    auto certificateErrors = std::make_shared<QList<QSslError>>();
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, reply.get(),
        [certificateErrors](const QList<QSslError>& errors) { *certificateErrors = errors; });
    // The first page of a catalogue is small; an address that sends far more is not one.
    constexpr qint64 largestPage = 4 * 1024 * 1024;
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
        [tooLarge, raw = reply.get()](qint64 received, qint64 total) {
            // Qt reports a total of -1 when the length is unknown, so then only the received bytes
            // count. A declared total above 4194304 stops the reply early.
            if (*tooLarge || (received <= largestPage && total <= largestPage))
                return;
            *tooLarge = true;
            // The flag is set first because abort finishes the reply at once and can resume the
            // waiting coroutine.
            raw->abort();
        });
    co_await reply.get();

    using Outcome = AddressCheck::Outcome;
    const QString host = settings.baseUrl.host();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A failed handshake brings no HTTP status, so without this test it would end in the switch
    // below as a plain failure.
    if (!certificateErrors->isEmpty() || reply->error() == QNetworkReply::SslHandshakeFailedError)
        co_return AddressCheck{Outcome::Certificate,
            certificateErrors->isEmpty() ? QStringLiteral("The secure connection failed: %1").arg(reply->errorString())
                                         : certificateProblem(*certificateErrors, host)};
    // Our own abort is reported as OperationCanceledError, which the switch below would take for a
    // time-out.
    if (*tooLarge)
        co_return AddressCheck{Outcome::NotALibrary,
            QStringLiteral("This address answers, but not as a library service (its reply is far too large).")};
    // Without a status no HTTP answer came, and only Qt's error tells the reason.
    if (!status.isValid()) {
        switch (reply->error()) {
        case QNetworkReply::ConnectionRefusedError:
            co_return AddressCheck{Outcome::Refused,
                QStringLiteral("Nothing answers at %1: the connection was refused.").arg(settings.baseUrl.authority())};
        case QNetworkReply::HostNotFoundError:
            co_return AddressCheck{Outcome::NoSuchHost, QStringLiteral("There is no host named %1.").arg(host)};
        case QNetworkReply::TimeoutError:
        case QNetworkReply::OperationCanceledError:  // the transfer time-out cancels
            co_return AddressCheck{Outcome::TimedOut,
                QStringLiteral("%1 did not answer within %2 seconds.")
                    .arg(settings.baseUrl.authority())
                    .arg(std::chrono::duration_cast<std::chrono::seconds>(timeout).count())};
        default:
            co_return AddressCheck{Outcome::Failed, reply->errorString()};
        }
    }
    const int code = status.toInt();
    // The body is read only for a 2xx status; a 404, or a 200 with a web page, falls through to
    // NotALibrary.
    if (code >= 200 && code <= 299 && looksLikeABooksPage(reply->readAll()))
        co_return AddressCheck{Outcome::Library, QStringLiteral("A library service answers at this address.")};
    co_return AddressCheck{Outcome::NotALibrary,
        QStringLiteral("This address answers (HTTP %1), but not as a library service.").arg(code)};
}
