#include "ui/pages/admin/admin_sidebar_items.h"

#include "ui/widgets/support/material_icons.h"

QList<SidebarItem> adminSidebarItems(const std::vector<AdminKind>& kinds)
{
    // The screens that are no kind's list follow the kinds, so Books stays item 0, the
    // one selected on arrival. The dashboard comes last: a desk's daily work is the
    // tables and the desk above it, the overview is looked at now and then.
    static const QList<SidebarItem> otherScreens{
        {QStringLiteral("Desk"), MaterialIcon::localLibrary, QStringLiteral("/admin/desk"), true},
        {QStringLiteral("Loan rules"), MaterialIcon::event, QStringLiteral("/admin/policy"), true},
        {QStringLiteral("Dashboard"), MaterialIcon::dashboard, QStringLiteral("/admin/dashboard"), false},
    };
    return sidebarItemsOf(kinds) + otherScreens;
}
