#pragma once

#include <QWidget>
#include <memory>

class AccountSession;
class AppContext;
class BusyOverlay;
class MessageHost;
class Router;

// The root component and the program's one window (frameless): it owns the router and
// its screens, the message layer, the busy overlay and the context screens receive.
class MyApp : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* title = "Silverbrook Library";

    MyApp();
    // `account` backs the title bars' account menu (tests give their own).
    explicit MyApp(std::unique_ptr<AccountSession> account);
    ~MyApp() override;

    // What the window-ready callback does: size, centre on the screen, title, show.
    void showCentred();

    AppContext& context() const { return *m_context; }
    Router& router() const;
    BusyOverlay& busyOverlay() const { return *m_busy; }
    MessageHost& messages() const { return *m_messages; }

private:
    std::unique_ptr<AccountSession> m_account;
    MessageHost* m_messages;
    BusyOverlay* m_busy;
    Router* m_router;
    std::unique_ptr<AppContext> m_context;
};
