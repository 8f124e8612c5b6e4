#pragma once

#include "app/stored_account_session.h"

#include <QCoroSignal>
#include <QObject>

// The real stored-user reading, with a sign-out that stays running until the test
// finishes it (so a test sees what happens before the sign-out request ends).
class HeldLogoutSession : public QObject, public StoredAccountSession {
    Q_OBJECT
public:
    HeldLogoutSession()
        : StoredAccountSession({})
    {
    }

    void startLogout() override
    {
        ++logoutsStarted;
        runLogout();
    }
    void finishLogout() { Q_EMIT logoutReleased(); }

    int logoutsStarted = 0;
    int logoutsFinished = 0;

Q_SIGNALS:
    void logoutReleased();

private:
    QCoro::Task<> runLogout()
    {
        co_await qCoro(this, &HeldLogoutSession::logoutReleased);
        ++logoutsFinished;
    }
};
