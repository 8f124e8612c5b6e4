#pragma once

#include "app/account_session.h"

#include <QCoroSignal>
#include <QObject>

// An account session whose stored user the test sets, and whose sign-out stays
// running until the test finishes it.
class FakeAccountSession : public QObject, public AccountSession {
    Q_OBJECT
public:
    explicit FakeAccountSession(std::optional<AccountUser> user = std::nullopt) : m_user(std::move(user)) {}

    QCoro::Task<std::optional<AccountUser>> storedUser() override
    {
        // QCoro 0.8 moves from a non-const lvalue given to co_return: return a copy.
        std::optional<AccountUser> copy = m_user;
        co_return copy;
    }

    void startLogout() override
    {
        ++logoutsStarted;
        runLogout();
    }
    void finishLogout() { emit logoutReleased(); }

    int logoutsStarted = 0;
    int logoutsFinished = 0;

signals:
    void logoutReleased();

private:
    QCoro::Task<> runLogout()
    {
        co_await qCoro(this, &FakeAccountSession::logoutReleased);
        m_user.reset();
        ++logoutsFinished;
    }

    std::optional<AccountUser> m_user;
};
