#pragma once

#include "models/json.h"

#include <QString>
#include <optional>
#include <stdexcept>

// A request that did not succeed: the service answered with a status outside
// 200..299, or it did not answer at all.
class FailedRequest : public std::exception {
public:
    // How a request without an answer failed: the address check names these apart.
    enum class Transport {
        Answered,
        ConnectTimeout,
        ReceiveTimeout,
        Refused,
        NoSuchHost,
        Certificate,
        Cancelled,
        OtherError
    };

    QString endpointPath;  // as the request operation was called, without the base URL
    std::optional<int> status;  // when the service answered
    Json body;  // the decoded reply body; null when empty or not JSON
    Transport transport = Transport::Answered;
    QString description;  // what went wrong when there was no answer

    const char* what() const noexcept override { return "request failed"; }
};

// The one failure an endpoint operation ends with; what() is the user message.
class ServiceError : public std::runtime_error {
public:
    explicit ServiceError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// The service ended the session (401): the store is cleared and the sign-in screen
// asked for. The caller's operation ends with this failure so nothing waits forever.
class SessionEndedError : public ServiceError {
public:
    SessionEndedError()
        : ServiceError(QStringLiteral("Your session has ended. Please sign in again."))
    {
    }
};

inline QString messageOf(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}
