/*
 * Turns the kind rows into routes and sidebar items in the same order, then finds the row a route
 * matched by its index and builds that row's list page or form.
 */
#include "ui/pages/admin/kinds/admin_kind.h"

#include "ui/pages/admin/list/admin_list_page.h"

QList<AdminKindRoutes> routesOf(const std::vector<AdminKind>& kinds)
{
    QList<AdminKindRoutes> routes;
    for (const AdminKind& kind : kinds)
        routes.append(kind.routes);
    return routes;
}

QList<SidebarItem> sidebarItemsOf(const std::vector<AdminKind>& kinds)
{
    QList<SidebarItem> items;
    for (const AdminKind& kind : kinds)
        items.append({kind.sidebarLabel, kind.sidebarIcon, kind.listPath(), kind.needsCirculation});
    return items;
}

const AdminKind* kindOf(const std::vector<AdminKind>& kinds, const RouteMatch& match)
{
    // The sign is tested before the cast, which would turn -1 into a huge index. With 8 rows, 7
    // finds the last and 8 gives null.
    return match.kind >= 0 && std::size_t(match.kind) < kinds.size() ? &kinds[std::size_t(match.kind)] : nullptr;
}

QWidget* buildKindScreen(const AppContext& context, const AdminKind& kind, const RouteMatch& match, QWidget* parent)
{
    if (match.screen == Screen::AdminList)
        return new AdminListPage(context, kind, parent);
    if (!kind.form)
        return nullptr;
    return kind.form(
        context, match.screen == Screen::AdminEdit ? FormMode::Edit : FormMode::Create, match, kind.listPath(), parent);
}
