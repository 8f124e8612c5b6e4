#pragma once

#include "ui/pages/admin/kinds/admin_kind.h"
#include "ui/widgets/sidebar/sidebar_items.h"

#include <QList>
#include <vector>

// The administration sidebar's entries: one per kind, in the kinds' order, then the
// circulation desk and its loan rules, which show only when the library offers
// circulation, and last the dashboard.
QList<SidebarItem> adminSidebarItems(const std::vector<AdminKind>& kinds);
