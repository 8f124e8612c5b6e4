#include "core/service/address_check.h"

#include "core/service/network_policy.h"
#include "models/json_text.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace {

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
    NetworkPolicy::prepare(request, settings);
    // The first page of a catalogue is small; an address that sends far more is not one.
    NetworkPolicy::Limits limits{timeout, timeout, NetworkPolicy::Limits().deadline, 4 * 1024 * 1024};

    QNetworkAccessManager client;
    GuardedReply reply(client.get(request), limits);
    co_await qCoro(&reply, &GuardedReply::ended);

    using Outcome = AddressCheck::Outcome;
    using End = GuardedReply::End;
    const QString authority = settings.baseUrl.authority();
    switch (reply.end()) {
    case End::Answered:
        break;
    case End::Certificate:
        co_return AddressCheck{Outcome::Certificate, reply.problem()};
    case End::TooLarge:
        co_return AddressCheck{Outcome::NotALibrary,
            QStringLiteral("This address answers, but not as a library service (its reply is far too large).")};
    case End::Refused:
        co_return AddressCheck{
            Outcome::Refused, QStringLiteral("Nothing answers at %1: the connection was refused.").arg(authority)};
    case End::NoSuchHost:
        co_return AddressCheck{
            Outcome::NoSuchHost, QStringLiteral("There is no host named %1.").arg(settings.baseUrl.host())};
    case End::ConnectTimeout:
    case End::ReceiveTimeout:
    case End::Deadline:
        co_return AddressCheck{Outcome::TimedOut,
            QStringLiteral("%1 did not answer within %2 seconds.")
                .arg(authority)
                .arg(std::chrono::duration_cast<std::chrono::seconds>(timeout).count())};
    case End::Running:
    case End::Cancelled:
    case End::SinkFailed:
    case End::OtherError:
        co_return AddressCheck{Outcome::Failed, reply.problem()};
    }
    const int code = reply.status();
    // A library answers at its own address: the desk follows no redirect, so an address
    // that points elsewhere is not kept (the API calls would fail there, and the CA file
    // given for this address would be trusted at the other).
    if (const QUrl target = reply.redirectTarget(); code >= 300 && code <= 399)
        co_return AddressCheck{Outcome::Redirected,
            target.isEmpty()
                ? QStringLiteral("This address answers with a redirect (HTTP %1) that names no target; this desk "
                                 "follows no redirect.")
                      .arg(code)
                : QStringLiteral("This address redirects to %1 (HTTP %2); this desk follows no redirect. Give the "
                                 "library's own address instead.")
                      .arg(target.toString(QUrl::RemoveUserInfo), QString::number(code))};
    if (code >= 200 && code <= 299 && looksLikeABooksPage(reply.takeBody()))
        co_return AddressCheck{Outcome::Library, QStringLiteral("A library service answers at this address.")};
    co_return AddressCheck{Outcome::NotALibrary,
        QStringLiteral("This address answers (HTTP %1), but not as a library service.").arg(code)};
}
