#pragma once

#include <QString>

// One entry of the administration sidebar: its label, icon (a Material Icons glyph)
// and the path it opens. The entries are made from the administration kinds' rows, and
// the desk's; an entry that needs circulation shows only when the library offers it.
struct SidebarItem {
    QString label;
    char16_t icon;
    QString path;
    bool needsCirculation = false;
};
