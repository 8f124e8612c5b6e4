#pragma once

class AccountSession;
class BusyOverlay;
class MessageHost;
class Router;

// What every screen gets from the root component, handed over explicitly: the router,
// the busy overlay, the window's message layer and the session's account access.
class AppContext {
public:
    AppContext(Router& router, BusyOverlay& busyOverlay, MessageHost& messages,
               AccountSession& account)
        : m_router(router), m_busyOverlay(busyOverlay), m_messages(messages), m_account(account)
    {
    }

    Router& router() const { return m_router; }
    BusyOverlay& busyOverlay() const { return m_busyOverlay; }
    MessageHost& messages() const { return m_messages; }
    AccountSession& account() const { return m_account; }

private:
    Router& m_router;
    BusyOverlay& m_busyOverlay;
    MessageHost& m_messages;
    AccountSession& m_account;
};
