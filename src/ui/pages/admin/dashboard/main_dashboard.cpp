/*
 * Lays out the administration shell and swaps the screen in its inner area. The constructor builds
 * the title bar, an optional sidebar and an empty inner layout; setInnerScreen() then replaces
 * what that layout holds while the rest stays. applyWidth() fits the sidebar and the margins to
 * the current width, at construction and again on each resize.
 */
#include "ui/pages/admin/dashboard/main_dashboard.h"

#include "cubit/capabilities/capabilities_cubit.h"
#include "cubit/holder_scope.h"
#include "routes/router.h"
#include "ui/context/app_context.h"
#include "ui/pages/admin/admin_sidebar_items.h"
#include "ui/pages/admin/kinds/admin_kind.h"
#include "ui/theme/theme.h"
#include "ui/widgets/appbar/admin_titlebar.h"
#include "ui/widgets/sidebar/sidebar.h"
#include "ui/widgets/support/responsive.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

MainDashboard::MainDashboard(const AppContext& context, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MainDashboard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titlebar = new AdminTitlebar(context, this);
    column->addWidget(m_titlebar);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (SidebarController* controller = context.router().sidebarController()) {
        m_sidebar = new Sidebar(*controller, context.router(), adminSidebarItems(context.adminKinds()), this);
        m_sidebar->followCapabilities(context.holders().get<CapabilitiesCubit>());
        row->addWidget(m_sidebar);
    }
    m_innerArea = new QHBoxLayout;
    row->addLayout(m_innerArea, 1);
    column->addLayout(row, 1);
    // Comes last because it reads m_sidebar and sets margins on m_innerArea.
    applyWidth();
}

void MainDashboard::setInnerScreen(QWidget* screen)
{
    if (m_inner) {
        // Deletion waits for the event loop, so the old screen is hidden now; otherwise it would
        // share the row with the new one until then.
        m_inner->hide();
        m_inner->deleteLater();  // the move may come from inside it
    }
    m_inner = screen;
    if (screen) {
        screen->setParent(this);
        m_innerArea->addWidget(screen);
        // setParent() hides a widget when it changes its parent, so the screen has to be shown
        // again. A null screen skips this block and leaves the area empty.
        screen->show();
    }
}

void MainDashboard::applyWidth()
{
    // Below 768 the rail leaves the shell; each inner screen offers it as a drawer.
    const bool mobile = Responsive(this).isMobile();
    if (m_sidebar)
        m_sidebar->setVisible(!mobile);
    m_innerArea->setContentsMargins(mobile ? Theme::space::screen : 0, 0, Theme::space::screen, 0);
}

void MainDashboard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}
