#pragma once

#include <QUrl>
#include <chrono>
#include <functional>

// The settings every endpoint wrapper is made with.
struct ServiceSettings {
    QUrl baseUrl;  // the API root, path "/api/"
    std::chrono::milliseconds connectTimeout{60000};
    std::chrono::milliseconds receiveTimeout{60000};
    // Replies larger than this are refused rather than held in memory.
    qint64 maxReplyBytes = 64LL * 1024 * 1024;
    // Asked to show the sign-in screen when the service ends the session (a 401).
    // The application installs it; without one the session is still cleared.
    std::function<void()> onSessionEnded;

    // The API root the program was built with.
    static ServiceSettings defaults();
};
