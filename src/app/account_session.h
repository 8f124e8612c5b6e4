#pragma once

#include "models/user.h"

#include <QCoroTask>
#include <optional>

// The title bars' two needs from the session: reading the stored user and starting
// the sign-out. The program backs it with the session store and the shared
// authentication holder (StoredAccountSession); tests may back it with their own.
class AccountSession {
public:
    virtual ~AccountSession() = default;
    virtual QCoro::Task<std::optional<User>> storedUser() = 0;
    // Starts the sign-out and returns at once; never fails.
    virtual void startLogout() = 0;
};
