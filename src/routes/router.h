#pragma once

#include "routes/leave_guard.h"
#include "routes/route_table.h"
#include "routes/sidebar_controller.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class QStackedLayout;

// Shows the screen of the current route path and keeps the navigation history.
// The history is a stack of screens; all of them stay alive in a QStackedLayout on the
// outlet (so going back shows a screen as it was), only the top one is current. Screens of the administration module
// are one shell per history entry whose inner screen follows the path.
class Router : public QObject {
    Q_OBJECT
public:
    // Builds a route's screen as a child of `parent` (hidden until the router shows it).
    using ScreenBuilder = std::function<QWidget*(const RouteMatch&, QWidget* parent)>;
    static constexpr int navigateSpacingMs = 500;

    // `outlet` is the widget the screens fill; `routes` resolves the paths.
    explicit Router(QWidget* outlet, RouteTable routes = RouteTable());
    ~Router() override;

    void setScreenBuilder(ScreenBuilder builder) { m_builder = std::move(builder); }
    const RouteTable& routes() const { return m_routes; }
    void start(const QString& path = QStringLiteral("/"));

    // The four moves. Navigate-to first asks a current screen with unsaved changes
    // (a LeaveGuard) whether to leave it.
    void navigateTo(const QString& path);  // spaced 500 ms apart; the last request wins
    // The same without asking: an ended session, or a move the guard already allowed.
    void navigateToUnasked(const QString& path);
    // Runs `move` now, or once the person agreed to leave the current screen's unsaved
    // changes (never when they decline).
    void leaveThen(std::function<void()> move);
    // The current screen's guard (the administration inner screen's), if it has one.
    LeaveGuard* currentGuard() const;
    void replaceWith(const QString& path);
    void open(const QString& path);
    void goBack();
    // Leaves every screen of the history (deleted from the event loop) and shows `path`
    // alone, at once: the program starting over with another library.
    void startOver(const QString& path);

    bool canGoBack() const { return m_history.size() > 1; }
    QString currentPath() const;
    QStringList history() const;
    QWidget* currentScreen() const;  // the top screen (the shell for admin paths)
    QWidget* currentInnerScreen() const;  // the admin inner screen, if any
    // Where signing in leads back to: the screen that sent the person to sign in (a
    // visitor who pressed Borrow, a session that ended). The sign-in screen takes it;
    // leaving that screen any other way drops it.
    void setAfterSignIn(const QString& path) { m_afterSignIn = path; }
    QString takeAfterSignIn() { return std::exchange(m_afterSignIn, QString()); }

    // Present only while an administration screen is in the history.
    SidebarController* sidebarController() const { return m_sidebar; }

Q_SIGNALS:
    void historyChanged();
    // The current screen is where it stays: its entrance (fade, slide) is over, or, for
    // a screen shown at once, right after historyChanged.
    void screenSettled();

private:
    struct Entry {
        QString path;
        RouteMatch match;
        QPointer<QWidget> screen;
        QPointer<QWidget> inner;
    };

    void applyNavigateTo(const QString& path);
    RouteMatch innerMatch(const RouteMatch& match) const;
    // A bare widget when none is built. The screens the outlet shows are made in it
    // (an admin screen in its shell) rather than moved there once made: moving a
    // finished screen into the window resolved the style of every widget in it again
    // (about 1 ms for the home screen).
    QWidget* makeScreen(const RouteMatch& match, QWidget* parent) const;
    Entry buildEntry(const QString& path, const RouteMatch& match);
    bool reuseAdminShell(const QString& path, const RouteMatch& match);
    void discard(Entry& entry);
    enum class Transition { None, ByModule };
    // Whether the top screen has an entrance to run (screenSettled comes at its end).
    bool showTop(Transition transition);
    void changed(Transition transition);
    void endFinishedModules();
    // The keyboard leaves the screens before they are swapped: left in a screen that is
    // hidden, Qt would hand it to the next widget of the focus chain (the title bar's
    // first link). Only a focus inside the outlet is let go; a dialog keeps its own.
    void releaseFocus() const;
    // After the swap the keyboard is where the new screen put it (a form's first field),
    // else on the screen itself (the administration's inner screen).
    void focusCurrentScreen() const;

    RouteTable m_routes;
    QPointer<QWidget> m_outlet;
    QStackedLayout* m_stack;  // owned by the outlet
    ScreenBuilder m_builder;
    std::vector<Entry> m_history;
    QPointer<SidebarController> m_sidebar;
    QElapsedTimer m_lastNavigateRequest;
    quint64 m_navigateRequests = 0;
    QString m_afterSignIn;
};
