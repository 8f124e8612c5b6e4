#include "ui/pages/admin/admin_sidebar_items.h"

#include "ui/widgets/support/material_icons.h"

QList<SidebarItem> adminSidebarItems(const std::vector<AdminKind>& kinds)
{
    QList<SidebarItem> items = sidebarItemsOf(kinds);
    items.append({QStringLiteral("Desk"), MaterialIcon::localLibrary, QStringLiteral("/admin/desk"), true});
    items.append({QStringLiteral("Loan rules"), MaterialIcon::event, QStringLiteral("/admin/policy"), true});
    return items;
}
