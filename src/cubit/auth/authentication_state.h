/*
 * Defines the states of the account operations as one struct each, joined in a variant so that one
 * holds at a time. Equality compares the user or message a state carries as well as its type.
 */
#pragma once

#include "models/records.h"

#include <QString>
#include <variant>

struct AuthenticationInitial {
    bool operator==(const AuthenticationInitial&) const = default;
};
// An operation has started and its request is running.
struct AuthenticationLoadDialog {
    bool operator==(const AuthenticationLoadDialog&) const = default;
};
// Carries the user that the sign-in request returned.
struct AuthenticationLoggedIn {
    User user;
    bool operator==(const AuthenticationLoggedIn&) const = default;
};
// Carries no user, unlike AuthenticationLoggedIn.
struct AuthenticationHasRegistered {
    bool operator==(const AuthenticationHasRegistered&) const = default;
};
// The reset code was sent, or sign-out ended.
struct AuthenticationSuccess {
    bool operator==(const AuthenticationSuccess&) const = default;
};
struct AuthenticationHasReset {
    bool operator==(const AuthenticationHasReset&) const = default;
};
// The message comes from the failed request, or is invalidCodeMessage when the reset code was not
// a number.
struct AuthenticationFailure {
    QString message;
    bool operator==(const AuthenticationFailure&) const = default;
};

using AuthenticationState = std::variant<AuthenticationInitial, AuthenticationLoadDialog, AuthenticationLoggedIn,
    AuthenticationHasRegistered, AuthenticationSuccess, AuthenticationHasReset, AuthenticationFailure>;
