/*
 * Keeps the navigation history as a stack of entries, each with its path, its match and its
 * widgets. A move that takes effect lets go of the focus, builds a screen or reuses the
 * administration shell, discards the entries that leave, and ends in changed(), which shows the
 * top entry, places the focus, ends the sidebar when it is no longer needed and emits the signals.
 * navigateTo() alone asks the leave guard; the other moves act without asking.
 */
#include "routes/router.h"

#include "routes/inner_screen_host.h"
#include "routes/route_transitions.h"
#include "routes/sidebar_controller.h"

#include <QStackedLayout>
#include <QTimer>
#include <algorithm>

// The router and the layout both belong to the outlet and go with it. The outlet must have no
// layout yet, because QStackedLayout installs itself on it.
Router::Router(QWidget* outlet, RouteTable routes)
    : QObject(outlet)
    , m_routes(std::move(routes))
    , m_outlet(outlet)
    , m_stack(new QStackedLayout(outlet))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
}

Router::~Router() = default;

void Router::start(const QString& path)
{
    open(path);
}

void Router::navigateTo(const QString& path)
{
    // The guard may hold this callback until the person answers, and the router can be gone by
    // then.
    leaveThen([self = QPointer<Router>(this), path] {
        if (self)
            self->navigateToUnasked(path);
    });
}

void Router::leaveThen(std::function<void()> move)
{
    LeaveGuard* guard = currentGuard();
    if (guard && guard->hasUnsavedChanges())
        guard->askToLeave(std::move(move));
    else
        move();
}

LeaveGuard* Router::currentGuard() const
{
    // The inner screen is asked first, as it holds the form; the shell around it is tried when the
    // inner screen is no guard.
    if (auto* inner = dynamic_cast<LeaveGuard*>(currentInnerScreen()))
        return inner;
    return dynamic_cast<LeaveGuard*>(currentScreen());
}

void Router::navigateToUnasked(const QString& path)
{
    const quint64 request = ++m_navigateRequests;
    qint64 wait = 0;
    if (m_lastNavigateRequest.isValid())
        wait = std::max<qint64>(0, navigateSpacingMs - m_lastNavigateRequest.elapsed());
    // The clock restarts for requests that have to wait too. With requests at 0, 100 and 200 ms,
    // the first applies at once, the second is due at 500 ms but is outdated by then, and the
    // third applies at 600 ms.
    m_lastNavigateRequest.start();
    if (wait == 0) {
        applyNavigateTo(path);
        return;
    }
    // Only the newest request that is still waiting takes effect.
    QTimer::singleShot(wait, this, [this, request, path] {
        // startOver() also raises the counter. replaceWith(), open() and goBack() do not, so a
        // waiting navigation still takes effect after them.
        if (request == m_navigateRequests)
            applyNavigateTo(path);
    });
}

void Router::applyNavigateTo(const QString& path)
{
    const QString normalized = normalizedPath(path);
    // Both sides are normalized, so "/lend/" does nothing while "/lend" is shown. An empty history
    // gives an empty path, which equals no normalized one.
    if (normalized == currentPath())
        return;
    releaseFocus();
    const RouteMatch match = m_routes.match(normalized);
    if (reuseAdminShell(normalized, match)) {
        // The reused entry is taken out before the rest is discarded, or its shell would be
        // deleted with them. Either way one entry is left.
        Entry top = m_history.back();
        m_history.pop_back();
        for (Entry& entry : m_history)
            discard(entry);
        m_history = {top};
        changed(Transition::None);
        return;
    }
    // Built before the old entries go.
    Entry entry = buildEntry(normalized, match);
    for (Entry& old : m_history)
        discard(old);
    m_history = {entry};
    changed(Transition::ByModule);
}

void Router::replaceWith(const QString& path)
{
    const QString normalized = normalizedPath(path);
    const RouteMatch match = m_routes.match(normalized);
    releaseFocus();
    if (reuseAdminShell(normalized, match)) {
        changed(Transition::None);
        return;
    }
    Entry entry = buildEntry(normalized, match);
    // Just the top entry is exchanged and those below stay, unlike in applyNavigateTo(). With no
    // history this is a plain push.
    if (!m_history.empty()) {
        discard(m_history.back());
        m_history.pop_back();
    }
    m_history.push_back(entry);
    changed(Transition::ByModule);
}

void Router::open(const QString& path)
{
    const QString normalized = normalizedPath(path);
    // The first screen of a history appears at once: fading it in would render the
    // whole screen off-screen for every frame of the window's first moments.
    const bool first = m_history.empty();
    releaseFocus();
    m_history.push_back(buildEntry(normalized, m_routes.match(normalized)));
    changed(first ? Transition::None : Transition::ByModule);
}

void Router::goBack()
{
    if (!canGoBack())
        return;
    releaseFocus();
    discard(m_history.back());
    m_history.pop_back();
    changed(Transition::None);
}

void Router::startOver(const QString& path)
{
    ++m_navigateRequests;  // a navigation still waiting belongs to the old history
    releaseFocus();
    for (Entry& entry : m_history)
        discard(entry);
    m_history.clear();
    m_afterSignIn.clear();
    // Dropped here rather than left to endFinishedModules(): if the new path is an administration
    // one, buildEntry() must find no controller and make a fresh one.
    if (m_sidebar) {
        m_sidebar->deleteLater();
        m_sidebar = nullptr;
    }
    open(path);
}

QString Router::currentPath() const
{
    return m_history.empty() ? QString() : m_history.back().path;
}

QStringList Router::history() const
{
    QStringList paths;
    for (const Entry& entry : m_history)
        paths.append(entry.path);
    return paths;
}

QWidget* Router::currentScreen() const
{
    return m_history.empty() ? nullptr : m_history.back().screen.data();
}

QWidget* Router::currentInnerScreen() const
{
    return m_history.empty() ? nullptr : m_history.back().inner.data();
}

// Redirects the inner screen alone; the entry keeps the path and match of "/admin".
RouteMatch Router::innerMatch(const RouteMatch& match) const
{
    // The area's own path shows the list its sidebar has selected when it is entered,
    // never an empty shell under a highlighted item.
    return match.screen == Screen::MainDashboard ? m_routes.match(m_routes.adminLandingPath()) : match;
}

QWidget* Router::makeScreen(const RouteMatch& match, QWidget* parent) const
{
    QWidget* screen = m_builder ? m_builder(match, parent) : nullptr;
    return screen ? screen : new QWidget(parent);
}

Router::Entry Router::buildEntry(const QString& path, const RouteMatch& match)
{
    Entry entry{path, match, nullptr, nullptr};
    if (match.module == RouteModule::Admin) {
        // The module's shared object exists before any of its screens asks for it.
        if (!m_sidebar)
            m_sidebar = new SidebarController(this);
        // The shell is built from the match for "/admin" whatever the path, so that
        // reuseAdminShell() can later give it any other inner screen.
        entry.screen = makeScreen(m_routes.match(QStringLiteral("/admin")), m_outlet);
        entry.inner = makeScreen(innerMatch(match), entry.screen);  // the shell places it
        if (auto* host = dynamic_cast<InnerScreenHost*>(entry.screen.data()))
            host->setInnerScreen(entry.inner);
    } else {
        entry.screen = makeScreen(match, m_outlet);
    }
    m_stack->addWidget(entry.screen);
    return entry;
}

bool Router::reuseAdminShell(const QString& path, const RouteMatch& match)
{
    // Both refusals come before anything is changed, so the caller can go on to build a new entry.
    if (match.module != RouteModule::Admin || m_history.empty())
        return false;
    Entry& top = m_history.back();
    auto* host = dynamic_cast<InnerScreenHost*>(top.screen.data());
    if (top.match.module != RouteModule::Admin || !host)
        return false;
    QWidget* inner = makeScreen(innerMatch(match), top.screen);
    host->setInnerScreen(inner);
    top.path = path;
    top.match = match;
    top.inner = inner;
    return true;
}

void Router::discard(Entry& entry)
{
    // A move is often started from inside the screen it removes: delete it later.
    if (entry.screen) {
        // Removes the widgets but not the entry: the caller has to take it out of m_history. The
        // screen is hidden at once because its deletion waits for the event loop.
        m_stack->removeWidget(entry.screen);
        entry.screen->hide();
        entry.screen->deleteLater();
    }
}

void Router::changed(Transition transition)
{
    // The order matters: focus can go to the new screen once it is shown, and the sidebar is
    // settled before listeners of historyChanged() can ask for it.
    const bool entering = showTop(transition);
    focusCurrentScreen();
    endFinishedModules();
    Q_EMIT historyChanged();
    if (!entering)
        Q_EMIT screenSettled();
}

bool Router::showTop(Transition transition)
{
    // The screen is a QPointer and can be gone although its entry remains.
    if (m_history.empty() || !m_history.back().screen)
        return false;
    QWidget* top = m_history.back().screen;
    m_stack->setCurrentWidget(top);  // hides the others and fits the top to the outlet
    m_stack->activate();  // the geometry the transition starts from, now rather than at the next layout pass
    if (transition == Transition::None)
        return false;
    // Only the entrance of the screen still current counts.
    auto settled = [self = QPointer<Router>(this), entered = QPointer<QWidget>(top)] {
        if (self && entered && entered == self->currentScreen())
            Q_EMIT self->screenSettled();
    };
    switch (m_history.back().match.module) {
    case RouteModule::App:
        RouteTransitions::fadeIn(top, settled);
        return true;
    case RouteModule::Admin:
        RouteTransitions::slideDown(top, settled);
        return true;
    case RouteModule::Auth:  // the platform's default: an instant switch
        break;
    }
    return false;
}

void Router::releaseFocus() const
{
    QWidget* focused = m_outlet ? m_outlet->window()->focusWidget() : nullptr;
    if (focused && m_outlet->isAncestorOf(focused))
        focused->clearFocus();
}

void Router::focusCurrentScreen() const
{
    QWidget* screen = currentInnerScreen() ? currentInnerScreen() : currentScreen();
    if (!screen || !m_outlet)
        return;
    QWidget* focused = m_outlet->window()->focusWidget();
    // The focus stays where it is if the new screen has already taken it, or if it lies outside
    // the outlet.
    if (focused && (screen->isAncestorOf(focused) || !m_outlet->isAncestorOf(focused)))
        return;
    screen->setFocus(Qt::OtherFocusReason);
}

void Router::endFinishedModules()
{
    // Entries below the top count as well: opening "/lend" over an administration screen keeps the
    // sidebar's selection for going back.
    const bool adminInHistory = std::any_of(
        m_history.begin(), m_history.end(), [](const Entry& e) { return e.match.module == RouteModule::Admin; });
    if (!adminInHistory && m_sidebar) {
        m_sidebar->deleteLater();
        m_sidebar = nullptr;
    }
}
