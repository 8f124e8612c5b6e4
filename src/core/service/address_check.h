#pragma once

#include "core/service/service_settings.h"

#include <QCoroTask>
#include <QString>
#include <chrono>

// What one small catalogue request (the first page of books) says of an address
// before it is kept.
struct AddressCheck {
    enum class Outcome { Library, NotALibrary, Redirected, Refused, NoSuchHost, TimedOut, Certificate, Failed };
    Outcome outcome = Outcome::Failed;
    QString message;  // for the person: what the address is, or why it is not usable

    bool isLibrary() const { return outcome == Outcome::Library; }
};

// Asks `settings.baseUrl` (with its authorities) for the first page of books. It sends
// no token and no session rule applies: the address is not trusted yet.
QCoro::Task<AddressCheck> checkLibraryAddress(
    ServiceSettings settings, std::chrono::milliseconds timeout = std::chrono::seconds(10));
