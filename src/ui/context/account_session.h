#pragma once

#include "models/user.h"

#include <QCoroTask>
#include <QMetaObject>
#include <functional>
#include <optional>

class QObject;

// The title bars' two needs from the session: reading the stored user and starting
// the sign-out. The program backs it with the session store and the shared
// authentication holder (StoredAccountSession); tests may back it with their own.
class AccountSession {
public:
    virtual ~AccountSession() = default;
    virtual QCoro::Task<std::optional<User>> storedUser() = 0;
    // Starts the sign-out and returns at once; never fails.
    virtual void startLogout() = 0;
    // Runs `reaction` (while `receiver` lives) whenever the stored user may have
    // changed: signed in, signed out, or the session ended by the service. A
    // session that cannot tell never calls it.
    virtual QMetaObject::Connection whenUserChanges(QObject* receiver, std::function<void()> reaction)
    {
        Q_UNUSED(receiver);
        Q_UNUSED(reaction);
        return {};
    }
};
