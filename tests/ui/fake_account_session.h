#pragma once

#include "app/stored_account_session.h"

#include <QObject>
#include <QTimer>

// The real stored-user reading, with a sign-out that stays running until the test
// finishes it (so a test sees what happens before the sign-out request ends).
//
// A held sign-out is a count, not a suspended coroutine: a test that never
// finishes it would otherwise leave the coroutine's frame behind when the session
// goes away, since nothing can resume it once its signal's sender is gone.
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
        ++m_held;
    }
    // Ends the held sign-outs from the event loop, as a request's end would.
    void finishLogout()
    {
        QTimer::singleShot(0, this, [this] {
            logoutsFinished += m_held;
            m_held = 0;
        });
    }

    int logoutsStarted = 0;
    int logoutsFinished = 0;

private:
    int m_held = 0;
};
