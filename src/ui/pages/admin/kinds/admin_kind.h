#pragma once

#include "routes/route_table.h"
#include "ui/pages/admin/form/form_mode.h"
#include "ui/pages/admin/list/admin_list_definition.h"
#include "ui/widgets/sidebar/sidebar_items.h"

#include <QList>
#include <QString>
#include <functional>
#include <vector>

class AppContext;
class QWidget;

// Makes a kind's create or edit screen for the route that matched.
// A kind's form screen; `listPath` is the kind's list, where its Back and a saved record lead.
using AdminFormBuilder
    = std::function<QWidget*(const AppContext&, FormMode, const RouteMatch&, const QString& listPath, QWidget* parent)>;

// One administration kind, everything the program knows of it in one row: its paths
// and screen names (the route table), its sidebar entry, its list page (titles, key,
// typed columns and the service family's requests) and its forms (which use the
// kind's holder). The route table, the sidebar, the list pages and the forms are all
// made from the rows of adminKinds(); nothing else names a kind.
struct AdminKind {
    AdminKindRoutes routes;
    QString sidebarLabel;
    char16_t sidebarIcon;
    AdminListDefinition list;
    AdminFormBuilder form;  // empty for a list without forms (its create and edit paths show NotFound)
    // Shown only by a library that offers circulation (holds, notices).
    bool needsCirculation = false;

    QString listPath() const { return QStringLiteral("/admin/") + routes.path; }
};

// The kinds, in the sidebar's order; the first is what "/admin" shows.
const std::vector<AdminKind>& adminKinds();

// What the route table, the sidebar and the screen factory take from a list of rows.
QList<AdminKindRoutes> routesOf(const std::vector<AdminKind>& kinds);
QList<SidebarItem> sidebarItemsOf(const std::vector<AdminKind>& kinds);
// The kind a route matched (RouteMatch::kind), or null.
const AdminKind* kindOf(const std::vector<AdminKind>& kinds, const RouteMatch& match);
// The kind whose list shows records of type `Record` (a Book, a Lend), or null: the way
// to a record's page without restating where its kind lives.
template <class Record> const AdminKind* kindListing(const std::vector<AdminKind>& kinds)
{
    for (const AdminKind& kind : kinds)
        if (kind.list.records && *kind.list.records == typeid(Record))
            return &kind;
    return nullptr;
}
// The screen of a kind's route: its list page, or its form in the matching mode; null
// for a form the kind does not have.
QWidget* buildKindScreen(const AppContext& context, const AdminKind& kind, const RouteMatch& match, QWidget* parent);
