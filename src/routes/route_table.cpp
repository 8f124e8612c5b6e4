#include "routes/route_table.h"

#include <QStringList>
#include <array>

namespace {

struct Route {
    const char* pattern;  // segments; ":name" is a parameter
    Screen screen;
    RouteModule module;
};

// In matching order: within a family the literal route comes before the parameter.
constexpr std::array routeTable{
    Route{"/", Screen::Home, RouteModule::App},
    Route{"/book/:slug", Screen::BookDetail, RouteModule::App},
    Route{"/lend", Screen::LendPage, RouteModule::App},
    Route{"/category", Screen::CategoryPage, RouteModule::App},
    Route{"/category/:slug", Screen::CategoryDetail, RouteModule::App},
    Route{"/auth/login", Screen::LoginPage, RouteModule::Auth},
    Route{"/auth/register", Screen::RegisterPage, RouteModule::Auth},
    Route{"/auth/forgot", Screen::ForgotPage, RouteModule::Auth},
    Route{"/admin", Screen::MainDashboard, RouteModule::Admin},
    Route{"/admin/dashboard", Screen::Dashboard, RouteModule::Admin},
    Route{"/admin/books", Screen::AdminBook, RouteModule::Admin},
    Route{"/admin/books/create", Screen::CreateBook, RouteModule::Admin},
    Route{"/admin/books/:slug", Screen::EditBooks, RouteModule::Admin},
    Route{"/admin/categories", Screen::AdminCategory, RouteModule::Admin},
    Route{"/admin/categories/create", Screen::CreateCategory, RouteModule::Admin},
    Route{"/admin/categories/:slug", Screen::EditCategory, RouteModule::Admin},
    Route{"/admin/authors", Screen::AdminAuthor, RouteModule::Admin},
    Route{"/admin/authors/create", Screen::CreateAuthor, RouteModule::Admin},
    Route{"/admin/authors/:slug", Screen::EditAuthor, RouteModule::Admin},
    Route{"/admin/publishers", Screen::AdminPublisher, RouteModule::Admin},
    Route{"/admin/publishers/create", Screen::CreatePublisher, RouteModule::Admin},
    Route{"/admin/publishers/:slug", Screen::EditPublisher, RouteModule::Admin},
    Route{"/admin/users", Screen::AdminUser, RouteModule::Admin},
    Route{"/admin/users/create", Screen::CreateUser, RouteModule::Admin},
    Route{"/admin/users/:id", Screen::EditUser, RouteModule::Admin},
    Route{"/admin/lends", Screen::AdminLend, RouteModule::Admin},
    Route{"/admin/lends/create", Screen::CreateLend, RouteModule::Admin},
    Route{"/admin/lends/:id", Screen::EditLend, RouteModule::Admin},
    Route{"/admin/desk", Screen::AdminDesk, RouteModule::Admin},
};

QStringList segmentsOf(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Matches one route; on success returns the parameter segment (or empty text).
std::optional<QString> matchOne(const Route& route, const QStringList& segments)
{
    const QStringList pattern = segmentsOf(QString::fromLatin1(route.pattern));
    if (pattern.size() != segments.size())
        return std::nullopt;
    QString parameter;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i].startsWith(QLatin1Char(':')))
            parameter = segments[i];
        else if (pattern[i] != segments[i])
            return std::nullopt;
    }
    return parameter;
}

std::optional<qint64> parseDecimal(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

}  // namespace

QString normalizedPath(const QString& path)
{
    return QLatin1Char('/') + segmentsOf(path).join(QLatin1Char('/'));
}

RouteMatch matchRoute(const QString& path)
{
    const QStringList segments = segmentsOf(path);
    for (const Route& route : routeTable) {
        const std::optional<QString> parameter = matchOne(route, segments);
        if (!parameter)
            continue;
        RouteMatch match{route.screen, route.module, *parameter, std::nullopt};
        if (route.screen == Screen::EditLend) {
            match.lendId = parseDecimal(*parameter);
            if (!match.lendId)
                return {};
        }
        return match;
    }
    return {};
}

QString screenName(Screen screen)
{
    switch (screen) {
    case Screen::NotFound:
        return QStringLiteral("NotFound");
    case Screen::Home:
        return QStringLiteral("Home");
    case Screen::BookDetail:
        return QStringLiteral("BookDetail");
    case Screen::LendPage:
        return QStringLiteral("LendPage");
    case Screen::CategoryPage:
        return QStringLiteral("CategoryPage");
    case Screen::CategoryDetail:
        return QStringLiteral("CategoryDetail");
    case Screen::LoginPage:
        return QStringLiteral("LoginPage");
    case Screen::RegisterPage:
        return QStringLiteral("RegisterPage");
    case Screen::ForgotPage:
        return QStringLiteral("ForgotPage");
    case Screen::MainDashboard:
        return QStringLiteral("MainDashboard");
    case Screen::Dashboard:
        return QStringLiteral("Dashboard");
    case Screen::AdminBook:
        return QStringLiteral("AdminBook");
    case Screen::CreateBook:
        return QStringLiteral("CreateBook");
    case Screen::EditBooks:
        return QStringLiteral("EditBooks");
    case Screen::AdminCategory:
        return QStringLiteral("AdminCategory");
    case Screen::CreateCategory:
        return QStringLiteral("CreateCategory");
    case Screen::EditCategory:
        return QStringLiteral("EditCategory");
    case Screen::AdminAuthor:
        return QStringLiteral("AdminAuthor");
    case Screen::CreateAuthor:
        return QStringLiteral("CreateAuthor");
    case Screen::EditAuthor:
        return QStringLiteral("EditAuthor");
    case Screen::AdminPublisher:
        return QStringLiteral("AdminPublisher");
    case Screen::CreatePublisher:
        return QStringLiteral("CreatePublisher");
    case Screen::EditPublisher:
        return QStringLiteral("EditPublisher");
    case Screen::AdminUser:
        return QStringLiteral("AdminUser");
    case Screen::CreateUser:
        return QStringLiteral("CreateUser");
    case Screen::EditUser:
        return QStringLiteral("EditUser");
    case Screen::AdminLend:
        return QStringLiteral("AdminLend");
    case Screen::CreateLend:
        return QStringLiteral("CreateLend");
    case Screen::EditLend:
        return QStringLiteral("EditLend");
    case Screen::AdminDesk:
        return QStringLiteral("AdminDesk");
    }
    return {};
}
