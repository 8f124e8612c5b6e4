/*
 * Lays out a titled app bar over a body layout that derived screens fill, and adds a sliding
 * sidebar when the router has a controller for it. Without that controller m_drawer stays null, so
 * the drawer methods test it before use. The window's width is not stored: opening and resizing
 * each ask Responsive again.
 */
#include "ui/pages/admin/admin_inner_screen.h"

#include "cubit/capabilities/capabilities_cubit.h"
#include "cubit/holder_scope.h"
#include "routes/router.h"
#include "ui/context/app_context.h"
#include "ui/pages/admin/admin_sidebar_items.h"
#include "ui/pages/admin/kinds/admin_kind.h"
#include "ui/theme/theme.h"
#include "ui/widgets/appbar/admin_appbar.h"
#include "ui/widgets/sidebar/sidebar.h"
#include "ui/widgets/sidebar/sidebar_drawer.h"
#include "ui/widgets/support/responsive.h"

#include <QVBoxLayout>

AdminInnerScreen::AdminInnerScreen(const AppContext& context, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, AdminAppbar::topOffset, 0, 0);
    column->setSpacing(Theme::space::screen);
    m_appbar = new AdminAppbar(title, this);
    column->addWidget(m_appbar);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_body, 1);

    // The drawer's sidebar is built here, once, so a controller that the router gains later brings
    // no drawer to this screen.
    if (SidebarController* controller = context.router().sidebarController()) {
        auto* sidebar = new Sidebar(*controller, context.router(), adminSidebarItems(context.adminKinds()));
        sidebar->followCapabilities(context.holders().get<CapabilitiesCubit>());
        m_drawer = new SidebarDrawer(sidebar, this);
        // A tap moves to another screen; when it does not (the path is already shown)
        // the drawer must not stay over the screen.
        connect(sidebar, &Sidebar::itemTapped, m_drawer, [drawer = m_drawer] { drawer->close(); });
    }
    // Connected with or without a drawer, because openDrawer() checks for one itself.
    connect(m_appbar, &AdminAppbar::drawerRequested, this, &AdminInnerScreen::openDrawer);
}

bool AdminInnerScreen::hasDrawer() const
{
    // Both conditions count: a narrow screen without a controller has no drawer, nor has a wide
    // screen with one.
    return m_drawer && Responsive(this).isMobile();
}

bool AdminInnerScreen::isDrawerOpen() const
{
    return m_drawer && m_drawer->isOpen();
}

void AdminInnerScreen::openDrawer()
{
    if (hasDrawer())
        m_drawer->open();
}

void AdminInnerScreen::closeDrawer()
{
    // Width is not asked here, so an open drawer can be closed at any size.
    if (m_drawer)
        m_drawer->close();
}

Sidebar* AdminInnerScreen::drawerSidebar() const
{
    return m_drawer ? m_drawer->sidebar() : nullptr;
}

void AdminInnerScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Widening past the limit takes the drawer away at once: the shell shows the rail.
    if (m_drawer && m_drawer->isOpen() && !Responsive(this).isMobile())
        m_drawer->close(false);
}
