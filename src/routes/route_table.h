#pragma once

#include <QString>
#include <optional>

// Every screen a route path can show.
enum class Screen {
    NotFound,
    // root module
    Home,
    BookDetail,
    LendPage,
    CategoryPage,
    CategoryDetail,
    // authentication module
    LoginPage,
    RegisterPage,
    ForgotPage,
    // administration module: the shell and its inner screens
    MainDashboard,
    Dashboard,
    AdminBook,
    CreateBook,
    EditBooks,
    AdminCategory,
    CreateCategory,
    EditCategory,
    AdminAuthor,
    CreateAuthor,
    EditAuthor,
    AdminPublisher,
    CreatePublisher,
    EditPublisher,
    AdminUser,
    CreateUser,
    EditUser,
    AdminLend,
    CreateLend,
    EditLend,
    AdminDesk,
};

enum class RouteModule { App, Auth, Admin };

// What a path resolves to. `parameter` is the ":slug" or ":id" segment as text;
// `lendId` is set only for EditLend, parsed as a decimal integer.
struct RouteMatch {
    Screen screen = Screen::NotFound;
    RouteModule module = RouteModule::App;
    QString parameter;
    std::optional<qint64> lendId;

    bool operator==(const RouteMatch&) const = default;
};

// What "/admin" shows inside the administration shell: the list of the sidebar's
// first item, the one a new sidebar selects.
inline constexpr const char* adminLandingPath = "/admin/books";

// "/admin/books/" and "/admin/books" are the same path; "" is "/".
QString normalizedPath(const QString& path);

// Resolves a path with the route table. Literal segments win over parameters.
// A path that matches nothing, or an administration lend id that is not a decimal
// integer, resolves to Screen::NotFound.
RouteMatch matchRoute(const QString& path);

// The component name of a screen ("BookDetail"), for placeholders and diagnostics.
QString screenName(Screen screen);
