#pragma once

#include "ui/context/account_session.h"

#include <functional>

// The account session of the running program: the user comes from the session
// store; the sign-out is started by the given action.
class StoredAccountSession : public AccountSession {
public:
    explicit StoredAccountSession(std::function<void()> startLogout);

    QCoro::Task<std::optional<User>> storedUser() override;
    void startLogout() override;
    QMetaObject::Connection whenUserChanges(QObject* receiver, std::function<void()> reaction) override;

private:
    std::function<void()> m_startLogout;
};
