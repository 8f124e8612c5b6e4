#pragma once

#include "ui/widgets/support/material_icons.h"

#include <QString>
#include <array>

// One entry of the administration sidebar: its label, icon and the path it opens.
// An entry that needs the library's circulation is shown only when the library offers it.
struct SidebarItem {
    const char* label;
    char16_t icon;
    const char* path;
    bool needsCirculation = false;
};

// The sidebar's entries, in order. Index 0 is selected when the administration area opens.
inline constexpr std::array<SidebarItem, 7> sidebarItems{{
    {"Books", MaterialIcon::menuBook, "/admin/books"},
    {"Categories", MaterialIcon::category, "/admin/categories"},
    {"Authors", MaterialIcon::person, "/admin/authors"},
    {"Publishers", MaterialIcon::editNote, "/admin/publishers"},
    {"Users", MaterialIcon::peopleOutline, "/admin/users"},
    {"Lends", MaterialIcon::newspaper, "/admin/lends"},
    {"Desk", MaterialIcon::localLibrary, "/admin/desk", true},
}};
