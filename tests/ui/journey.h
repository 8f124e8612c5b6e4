#pragma once

// Journeys: the real window against the real library service, moved through as a
// person moves through it (the account menu, the sidebar, Back, Add after Edit,
// signing out and registering), with the service stopped and started again
// mid-way and the window resized between the sizes people use. State that outlives
// one visit of a screen is tested here, not in the one-screen tests.
#include "app/my_app.h"
#include "test_support.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>

class AdminListPage;
class QAbstractButton;
class QWidget;

namespace journey {

inline const QSize wide{1920, 1080};
inline const QSize laptop{1280, 800};
// The smallest window the program allows.
QSize smallest();

class Journey {
public:
    // A fresh service with the demo library, and the window at "/" with nobody signed in.
    explicit Journey(QSize size = laptop);
    ~Journey();
    Journey(const Journey&) = delete;

    MyApp& app() const { return *m_app; }
    sbtest::ServerProcess& service() const { return *m_service; }
    sbtest::Api api() const { return sbtest::Api(m_service->port()); }
    // The administrator's token, for checking what the service holds.
    std::string adminToken() const;

    // ---- moves ----
    // Signs in through the sign-in screen (reached through the account menu when it is
    // not shown) and waits until the screen the role lands on is up.
    bool signIn(const std::string& email, const std::string& password);
    bool signInAsAdmin();
    bool signInAsReader();
    // Picks an entry of the account menu in the current title bar.
    bool chooseFromAccountMenu(const QString& entry);
    bool signOut();
    // Clicks the visible, enabled button with this text (or accessible name) on the
    // current screen or in an open dialog.
    bool click(const QString& text);
    // The administration sidebar's item with this label.
    bool clickSidebar(const QString& label);
    // The row button `label` ("Edit", "Delete", "Return") of the first row of the
    // current administration list whose cells include `cellText`.
    bool pressRowButton(const QString& cellText, const QString& label);  // a cell's text or the row's key
    // Replaces the text of the field bound to `controlName` on the current screen, key by key.
    bool type(const QString& controlName, const QString& text);
    // The text the field bound to `controlName` shows (empty when there is none).
    QString fieldText(const QString& controlName) const;

    // ---- waiting and reading ----
    bool waitForPath(const QString& path, int timeoutMs = 10000) const;
    // The busy overlay is down.
    bool waitUntilIdle(int timeoutMs = 15000) const;
    QString path() const;
    QWidget* screen() const;  // the administration inner screen, or the screen
    AdminListPage* listPage() const;
    // One line per message card or snackbar on screen.
    QStringList cards() const;
    bool waitForCard(const QString& part, int timeoutMs = 10000) const;
    void closeCards();
    QAbstractButton* button(const QString& text) const;

    // ---- the world around ----
    void resize(QSize size);
    void stopService();
    void startService();

private:
    std::unique_ptr<sbtest::ServerProcess> m_service;
    std::unique_ptr<MyApp> m_app;
};

}  // namespace journey
