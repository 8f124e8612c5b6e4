// The administration shell: the sidebar in the shell from 768 pixels up and as each
// inner screen's drawer below, switching live on resize; the selection that follows
// the route shown; the extended flag that survives moves and resets with the module.
#include "app/my_app.h"
#include "database/memory_secret_backend.h"
#include "database/shared_key_value.h"
#include "fake_account_session.h"
#include "routes/router.h"
#include "ui/pages/admin/admin_inner_screen.h"
#include "ui/pages/admin/dashboard/main_dashboard.h"
#include "ui/widgets/appbar/admin_appbar.h"
#include "ui/widgets/appbar/admin_titlebar.h"
#include "ui/widgets/sidebar/sidebar.h"
#include "ui/widgets/sidebar/sidebar_drawer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <QToolButton>

namespace {

// Owns the window through app. The accessors ask the router afresh on each call, so they follow
// the route shown instead of holding a pointer across moves. dashboard() and inner() give null
// when the screen shown is of another type, and sidebar() uses dashboard() unchecked, so call it
// only while an administration path is shown.
struct Shell {
    std::unique_ptr<MyApp> app;
    Router& router() const { return app->router(); }
    MainDashboard* dashboard() const { return qobject_cast<MainDashboard*>(router().currentScreen()); }
    AdminInnerScreen* inner() const { return qobject_cast<AdminInnerScreen*>(router().currentInnerScreen()); }
    Sidebar* sidebar() const { return dashboard()->sidebar(); }
};

// The window gets its size and is shown before the path replaces the starting route, so the
// administration screens are built at the width under test. The height stays at 700.
Shell openShell(const QString& path, int width)
{
    ServiceSettings offline;
    offline.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9/api/"));  // nothing is sent
    Shell shell{std::make_unique<MyApp>(offline, std::make_unique<HeldLogoutSession>())};
    shell.app->resize(width, 700);
    shell.app->show();
    // The result is dropped on purpose: a window that is not exposed in time does not fail the
    // helper, and the test's own checks decide.
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(shell.app.get());
    shell.router().replaceWith(path);
    return shell;
}

// A window system may apply a resize late, so this waits for the new width and then runs the
// pending events. The callers check visibility right afterwards without retrying and rely on that.
void resizeWindow(Shell& shell, int width)
{
    shell.app->resize(width, 700);
    QTRY_COMPARE(shell.app->width(), width);
    QCoreApplication::processEvents();
}

// Where the inner screen starts, relative to the shell.
int innerLeft(const Shell& shell)
{
    // mapTo() needs the dashboard to be an ancestor of the inner screen, so this works only for a
    // route inside the shell.
    return shell.router().currentInnerScreen()->mapTo(shell.dashboard(), QPoint(0, 0)).x();
}

}  // namespace

// Each test opens its own window, so the route, selection and extended flag of one test never
// reach the next. The secret backend is the one thing they share.
class TestAdminShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests and must come before the first MyApp, so that the stored session
    // is read from memory.
    void initTestCase() { SharedKeyValue::useSecretBackend(std::make_shared<MemorySecretBackend>()); }
    void sidebarOrDrawerByWidth_data();
    void sidebarOrDrawerByWidth();
    void resizingAcrossTheLimitSwitchesLive();
    void landingOnTheModuleShowsBooksSelected();
    void aDirectPathHighlightsItsItem_data();
    void aDirectPathHighlightsItsItem();
    void selectionFollowsTheRouteShown();
    void drawerItemNavigatesAndCloses();
    void drawerKeepsTheKeyboardWhileOpen();
    void narrowRailSurvivesMovesAndResetsWithTheModule();
    void dashboardShowsItsTitleAndText();
};

void TestAdminShell::sidebarOrDrawerByWidth_data()
{
    // 767 and 768 sit on either side of the limit, so a comparison off by one fails one of the two
    // rows.
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("mobile");
    QTest::newRow("767: drawer") << 767 << true;
    QTest::newRow("768: shell sidebar") << 768 << false;
    QTest::newRow("1280: shell sidebar") << 1280 << false;
}

void TestAdminShell::sidebarOrDrawerByWidth()
{
    QFETCH(int, width);
    QFETCH(bool, mobile);
    Shell shell = openShell(QStringLiteral("/admin/dashboard"), width);
    // A width changed by the window system or by a minimum size would put the test on the wrong
    // side of the limit without a word, so it is checked first.
    QCOMPARE(shell.app->width(), width);

    QCOMPARE(shell.sidebar()->isVisible(), !mobile);
    // Without the shell's sidebar the inner screen keeps a 10 pixel margin on the left; with it,
    // the screen starts exactly where the sidebar ends. The layout may still be settling, so the
    // check retries.
    QTRY_COMPARE(innerLeft(shell), mobile ? 10 : shell.sidebar()->width());
    const int innerRight = shell.router().currentInnerScreen()->geometry().right();
    // QRect::right() is the last column inside the rectangle, hence the extra 1. In a shell 1280
    // wide whose inner screen ends at column 1269, 1280 - 1 - 1269 gives the 10 pixel margin.
    QCOMPARE(shell.dashboard()->width() - 1 - innerRight, 10);

    AdminInnerScreen* inner = shell.inner();
    QCOMPARE(inner->appbar()->drawerButton()->isVisible(), mobile);
    QCOMPARE(inner->hasDrawer(), mobile);
    if (mobile) {
        QTest::mouseClick(inner->appbar()->drawerButton(), Qt::LeftButton);
        // The open state has to change with the click itself, while the position is reached only
        // when the slide ends. That is why this check is immediate and the next one retries.
        QVERIFY(inner->isDrawerOpen());
        QTRY_COMPARE(inner->drawerSidebar()->mapTo(inner, QPoint(0, 0)).x(), 0);  // slid in from the left
        Sidebar* drawer = inner->drawerSidebar();
        // The drawer has a Sidebar of its own, so the selected index is looked up through its
        // controller and turned into a label instead of relying on a fixed position.
        QCOMPARE(drawer->itemButton(drawer->controller().selectedIndex())->text(), QStringLiteral("Dashboard"));
    } else {
        inner->openDrawer();  // nothing to open from 768 up
        QVERIFY(!inner->isDrawerOpen());
    }
}

void TestAdminShell::resizingAcrossTheLimitSwitchesLive()
{
    Shell shell = openShell(QStringLiteral("/admin/dashboard"), 750);
    // QPointer turns null if the screen is destroyed, so a resize that rebuilt the inner screen
    // fails the last comparison. The raw inner pointer below depends on the same promise.
    QPointer<QWidget> screen = shell.router().currentInnerScreen();
    AdminInnerScreen* inner = shell.inner();
    inner->openDrawer();
    QVERIFY(inner->isDrawerOpen());

    resizeWindow(shell, 900);
    QVERIFY(shell.sidebar()->isVisible());
    QVERIFY(!inner->isDrawerOpen());
    // The drawer counts as closed at once, but its widget may stay visible while it slides out, so
    // this part is retried.
    QTRY_VERIFY(!inner->findChild<SidebarDrawer*>()->isVisible());
    QVERIFY(!inner->appbar()->drawerButton()->isVisible());

    resizeWindow(shell, 750);
    QVERIFY(!shell.sidebar()->isVisible());
    QVERIFY(inner->appbar()->drawerButton()->isVisible());
    // Opened through the button this time, which shows that it works again after having been
    // hidden at 900.
    QTest::mouseClick(inner->appbar()->drawerButton(), Qt::LeftButton);
    QVERIFY(inner->isDrawerOpen());
    QCOMPARE(shell.router().currentInnerScreen(), screen.data());  // the same screen throughout
}

// The open drawer is modal: Tab and Shift+Tab stay among its items, and Escape gives
// the keyboard back to the button that opened it.
void TestAdminShell::drawerKeepsTheKeyboardWhileOpen()
{
    Shell shell = openShell(QStringLiteral("/admin/dashboard"), 750);
    shell.app->activateWindow();
    // Focus exists only in an active window; without this wait focusWidget() could be null and the
    // key presses would have no target.
    QVERIFY(QTest::qWaitForWindowActive(shell.app.get()));
    AdminInnerScreen* inner = shell.inner();
    QToolButton* button = inner->appbar()->drawerButton();
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    QVERIFY(inner->isDrawerOpen());
    auto* drawer = inner->findChild<SidebarDrawer*>();
    QSet<QWidget*> visited;
    // Twenty presses in each direction are meant to run past the ends of the item list, where
    // focus could slip to the screen behind the drawer.
    for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier})
        for (int i = 0; i < 20; ++i) {
            // Each press moves the focus, so the target is asked for again every time. Should
            // focus be lost altogether, isAncestorOf(nullptr) is false and the check below fails.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            QWidget* focused = QApplication::focusWidget();
            QVERIFY2(drawer->isAncestorOf(focused), qPrintable(focused ? focused->objectName() : QString()));
            visited.insert(focused);
        }
    // Focus stuck on a single item would pass the loop above, so at least two different widgets
    // must have been reached.
    QVERIFY(visited.size() > 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!inner->isDrawerOpen());
    QCOMPARE(QApplication::focusWidget(), button);
}

void TestAdminShell::landingOnTheModuleShowsBooksSelected()
{
    Shell shell = openShell(QStringLiteral("/admin"), 1280);
    QVERIFY(shell.dashboard()->titlebar()->isVisible());
    // Not an empty shell under the highlighted item: the books list is shown.
    QVERIFY(shell.router().currentInnerScreen());
    QCOMPARE(shell.router().currentInnerScreen()->objectName(), QStringLiteral("AdminBook"));
    QVERIFY(shell.sidebar()->itemButton(0)->isChecked());
    QCOMPARE(shell.sidebar()->itemButton(0)->text(), QStringLiteral("Books"));
    // Index 0 is Books; the items at 1 to 5 must be unchecked, so the landing does not leave two
    // highlights.
    for (int i = 1; i < 6; ++i)
        QVERIFY(!shell.sidebar()->itemButton(i)->isChecked());
}

void TestAdminShell::aDirectPathHighlightsItsItem_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("item");
    QTest::newRow("users") << QStringLiteral("/admin/users") << QStringLiteral("Users");
    // A deeper path has no item of its own and must highlight the one for the list above it.
    QTest::newRow("under users") << QStringLiteral("/admin/users/create") << QStringLiteral("Users");
    QTest::newRow("lends") << QStringLiteral("/admin/lends") << QStringLiteral("Lends");
    QTest::newRow("authors") << QStringLiteral("/admin/authors") << QStringLiteral("Authors");
    QTest::newRow("dashboard") << QStringLiteral("/admin/dashboard") << QStringLiteral("Dashboard");
}

// Opened at start, or by the router without a tap: the item of the route shown is the
// highlighted one, never Books left over from the module's landing.
void TestAdminShell::aDirectPathHighlightsItsItem()
{
    QFETCH(QString, path);
    QFETCH(QString, item);
    Shell shell = openShell(path, 1280);
    QTRY_COMPARE(shell.router().currentPath(), path);
    int checked = -1;
    // The loop ends at the first index without a button, so itemButton() has to give null past the
    // last item.
    for (int i = 0; shell.sidebar()->itemButton(i); ++i)
        if (shell.sidebar()->itemButton(i)->isChecked()) {
            // checked is still -1 at the first hit. If the items at 4 and 5 were both checked, the
            // second hit would compare 4 with -1 and fail.
            QCOMPARE(checked, -1);  // one item only
            checked = i;
        }
    QVERIFY(checked >= 0);
    QCOMPARE(shell.sidebar()->itemButton(checked)->text(), item);
}

void TestAdminShell::selectionFollowsTheRouteShown()
{
    Shell shell = openShell(QStringLiteral("/admin"), 1280);
    Router& router = shell.router();
    QTest::mouseClick(shell.sidebar()->itemButton(4), Qt::LeftButton);
    QTRY_COMPARE(router.currentPath(), QStringLiteral("/admin/users"));
    // The controller holds the selection and the button displays it. Both are checked, since
    // either could change without the other.
    QCOMPARE(router.sidebarController()->selectedIndex(), 4);
    QVERIFY(shell.sidebar()->itemButton(4)->isChecked());

    // A screen under the item keeps it; a move to another item's route moves the highlight.
    router.navigateTo(QStringLiteral("/admin/users/create"));
    QTRY_COMPARE(router.currentPath(), QStringLiteral("/admin/users/create"));
    QCOMPARE(router.sidebarController()->selectedIndex(), 4);
    router.replaceWith(QStringLiteral("/admin/lends"));
    // Not retried: the selection has to follow within the replaceWith() call. The index moves from
    // 4, Users, to 5, Lends, though no item was tapped.
    QCOMPARE(router.sidebarController()->selectedIndex(), 5);
    QVERIFY(!shell.sidebar()->itemButton(4)->isChecked());
    QVERIFY(shell.sidebar()->itemButton(5)->isChecked());
}

void TestAdminShell::drawerItemNavigatesAndCloses()
{
    Shell shell = openShell(QStringLiteral("/admin/dashboard"), 750);
    AdminInnerScreen* inner = shell.inner();
    inner->openDrawer();
    QTest::mouseClick(inner->drawerSidebar()->itemButton(2), Qt::LeftButton);
    // The drawer has to close with the click, while the route may follow a little later and is
    // waited for.
    QVERIFY(!inner->isDrawerOpen());
    QTRY_COMPARE(shell.router().currentPath(), QStringLiteral("/admin/authors"));
    QCOMPARE(shell.router().sidebarController()->selectedIndex(), 2);
    // At 750 the shell's sidebar is hidden, yet its button must already be right for the moment
    // the window grows.
    QVERIFY(shell.sidebar()->itemButton(2)->isChecked());  // the shell's rail shares the state
}

void TestAdminShell::narrowRailSurvivesMovesAndResetsWithTheModule()
{
    Shell shell = openShell(QStringLiteral("/admin/dashboard"), 1280);
    Router& router = shell.router();
    QCOMPARE(shell.sidebar()->width(), Sidebar::outerWidth(true));
    QTest::mouseClick(shell.sidebar()->toggleButton(), Qt::LeftButton);
    QVERIFY(!router.sidebarController()->isExtended());
    QTRY_COMPARE(shell.sidebar()->width(), Sidebar::outerWidth(false));  // animated

    QTest::mouseClick(shell.sidebar()->itemButton(1), Qt::LeftButton);
    QTRY_COMPARE(router.currentPath(), QStringLiteral("/admin/categories"));
    // No retry here: after the move the rail must already be narrow, without widening and
    // shrinking again.
    QCOMPARE(shell.sidebar()->width(), Sidebar::outerWidth(false));
    // A drawer made by the next screen is narrow too.
    QVERIFY(!router.sidebarController()->isExtended());

    // Leaving for a path outside the administration ends the module, and coming back must start it
    // afresh. Between the two moves shell.sidebar() must not be called, as no dashboard is shown.
    router.navigateTo(QStringLiteral("/"));
    QTRY_COMPARE(router.currentPath(), QStringLiteral("/"));
    router.navigateTo(QStringLiteral("/admin/books"));
    QTRY_COMPARE(router.currentPath(), QStringLiteral("/admin/books"));
    QVERIFY(router.sidebarController()->isExtended());
    QCOMPARE(router.sidebarController()->selectedIndex(), 0);
    // The new sidebar has to be wide from the start, with no animation to wait for, in step with
    // the flag that was reset.
    QCOMPARE(shell.sidebar()->width(), Sidebar::outerWidth(true));
}

void TestAdminShell::dashboardShowsItsTitleAndText()
{
    Shell shell = openShell(QStringLiteral("/admin/dashboard"), 1280);
    AdminInnerScreen* inner = shell.inner();
    QCOMPARE(inner->objectName(), QStringLiteral("Dashboard"));
    QCOMPARE(inner->appbar()->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("Dashboard"));
    // The library's figures, not a placeholder word (their content: tst_dashboard).
    QVERIFY(inner->findChild<QWidget*>(QStringLiteral("dashboardView")));
    QVERIFY(!inner->findChild<QLabel*>(QStringLiteral("dashboardText")));
}

// Supplies main() with a QApplication and runs the slots. The moc file is included below because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestAdminShell)
#include "tst_admin_shell.moc"
