#pragma once

#include "core/service/service_settings.h"
#include "ui/context/account_session.h"
#include "ui/pages/admin/kinds/admin_kind.h"

#include <QWidget>
#include <memory>

class AccountSession;
class CustomFormControl;
class FormDrafts;
class HolderScope;
class ImageStore;
class AppContext;
class BusyOverlay;
class MessageHost;
class Router;

// The root component and the program's one window (frameless): it owns the shared
// state holders, the router and its screens, the message layer, the busy overlay and
// the context screens receive.
class MyApp : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* title = "Silverbrook Library";

    MyApp();  // the built-in API root
    explicit MyApp(ServiceSettings settings);
    // `account` backs the title bars' account menu (tests give their own).
    // `startPath` is the first screen; the program starts at "/" (tests open the screen
    // under test directly, so the home screen's requests do not mix with theirs).
    // `kinds`: the administration kinds (tests add a stand-in kind); they must outlive the window.
    MyApp(ServiceSettings settings, std::unique_ptr<AccountSession> account,
        const QString& startPath = QStringLiteral("/"), const std::vector<AdminKind>& kinds = adminKinds());
    // The program's own start: the home screen is built by showPlaced() (or
    // showCentred()) right after the window is asked to show, so that it is made
    // while the window system maps the window; the first paint shows it all the same.
    static std::unique_ptr<MyApp> forLaunch(ServiceSettings settings);
    ~MyApp() override;

    // What the window-ready callback does: the size, place and maximised state the last
    // run left (moved onto a screen when that place lies off every screen now), else
    // showCentred(). The title is set when the window is built.
    void showPlaced();
    // The first run's window: sized for the screen, centred, shown.
    void showCentred();
    // Its size on a screen whose free area is `available`: 1280 x 800, or the whole
    // free area of a smaller screen (never below the window's minimum).
    static QSize firstRunSize(QSize available);

    // The "Library address" dialog (also Ctrl+, and the title bars' address button).
    void openLibraryAddress();
    // From now on, and in later runs, the program talks to the library at `address`:
    // the session (which belongs to the old service) ends, every screen and shared
    // holder starts afresh, and a card says what happened.
    void useLibraryAddress(const QUrl& address, const QString& caFile, const QList<QSslCertificate>& authorities);

    AppContext& context() const { return *m_context; }
    HolderScope& holders() const { return *m_holders; }
    Router& router() const;
    BusyOverlay& busyOverlay() const { return *m_busy; }
    MessageHost& messages() const { return *m_messages; }
    ImageStore& images() const { return *m_images; }

protected:
    // Closing keeps the window's size, place and maximised state for the next run.
    void closeEvent(QCloseEvent* event) override;

private:
    struct FirstScreenWhenShown { };
    MyApp(ServiceSettings settings, std::unique_ptr<AccountSession> account, const std::vector<AdminKind>& kinds,
        FirstScreenWhenShown);
    void buildWaitingFirstScreen();
    QString m_firstScreen;  // the path whose screen is built once the window shows, if one waits
    // The program's start: the stored session is checked against this library before
    // the first screen asks anything, and what was done is said once the window shows.
    QCoro::Task<void> settleStartSession();
    void showStartNotices();
    QList<QPair<QString, QString>> m_startNotices;  // title and text, until the window shows
    bool m_closingAnyway = false;  // the person chose to close without the library's answer
    QCoro::Task<void> switchLibrary(ServiceSettings settings);

    std::unique_ptr<HolderScope> m_holders;
    std::unique_ptr<AccountSession> m_account;
    std::unique_ptr<CustomFormControl> m_forms;
    std::unique_ptr<FormDrafts> m_drafts;
    ImageStore* m_images;
    MessageHost* m_messages;
    BusyOverlay* m_busy;
    Router* m_router;
    std::unique_ptr<AppContext> m_context;
};
