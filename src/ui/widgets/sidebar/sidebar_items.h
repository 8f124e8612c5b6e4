#pragma once

#include <QString>

// One entry of the administration sidebar: its label, icon (a Material Icons glyph)
// and the path it opens. The entries are made from the administration kinds' rows.
struct SidebarItem {
    QString label;
    char16_t icon;
    QString path;
};
