#pragma once

#include <QList>
#include <QSslCertificate>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

class RequestsInFlight;

// The settings every endpoint wrapper is made with.
struct ServiceSettings {
    QUrl baseUrl;  // the API root, path "/api/"
    // Authorities the library names for its own certificate (a CA file), trusted in
    // addition to the system's, and only for requests to the API root's origin
    // (NetworkPolicy::prepare).
    QList<QSslCertificate> authorities;
    QString authoritiesFile;  // the CA file they were read from, as given
    std::chrono::milliseconds connectTimeout{60000};
    std::chrono::milliseconds receiveTimeout{60000};
    // The whole request, however steadily its answer keeps arriving: a reply that
    // drips forever never trips the receive time-out, which counts gaps.
    std::chrono::milliseconds requestDeadline{std::chrono::minutes(5)};
    // Replies larger than this are refused rather than held in memory.
    qint64 maxReplyBytes = 64LL * 1024 * 1024;
    // Asked to show the sign-in screen when the service ends the session (a 401).
    // The application installs it; without one the session is still cleared.
    std::function<void()> onSessionEnded;
    // Where the window keeps its requests while they wait (to stop them, or to ask
    // before closing); none: they are not kept.
    std::shared_ptr<RequestsInFlight> inFlight;

    // The API root the program was built with.
    static ServiceSettings defaults();
};
