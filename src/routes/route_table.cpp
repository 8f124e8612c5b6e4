/*
 * Resolves a path to a screen, its module, its name and its parameter. The path is split into
 * segments, which are compared with the fixed table in order and then with the three routes of
 * each administration kind; the first match wins. normalizedPath() uses the same split, so a path
 * resolves alike before and after normalizing. When nothing matches, the result is a default
 * RouteMatch, whose screen is NotFound.
 */
#include "routes/route_table.h"

#include <QStringList>
#include <array>

namespace {

// The pattern is a plain character pointer so that the table can be constexpr; matchOne() splits
// it into segments at each comparison.
struct Route {
    const char* pattern;  // segments; ":name" is a parameter
    Screen screen;
    RouteModule module;
};

// The fixed routes, in matching order. The kinds' routes are tried after them.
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
    Route{"/admin/desk", Screen::AdminDesk, RouteModule::Admin},
    Route{"/admin/policy", Screen::AdminLoanRules, RouteModule::Admin},
};

QStringList segmentsOf(const QString& path)
{
    // Leading, trailing and doubled slashes leave no segment: "//admin/books/" gives "admin" and
    // "books", while "/" and "" both give an empty list.
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Matches one route; on success returns the parameter segment (or empty text).
std::optional<QString> matchOne(const Route& route, const QStringList& segments)
{
    const QStringList pattern = segmentsOf(QString::fromLatin1(route.pattern));
    // Equal counts are required before indexing below, and they make "/" match the empty path
    // alone.
    if (pattern.size() != segments.size())
        return std::nullopt;
    // Stays empty for a route without a parameter, which is still a match: failure is
    // std::nullopt. A pattern with two parameters would keep just the last.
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
    // The digits are checked one by one because toLongLong() would also accept a sign or
    // surrounding spaces. It still has to catch overflow: "9223372036854775808" passes this loop
    // and fails there.
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// "/admin/<path>", "/admin/<path>/create" (the literal before the key) and "/admin/<path>/<key>".
std::optional<RouteMatch> matchKind(const AdminKindRoutes& kind, int index, const QStringList& segments)
{
    // The size is tested first, so that the segments can be indexed safely in the same condition.
    if (segments.size() < 2 || segments.size() > 3 || segments[0] != QLatin1String("admin") || segments[1] != kind.path)
        return std::nullopt;
    RouteMatch match;
    match.module = RouteModule::Admin;
    match.kind = index;
    if (segments.size() == 2) {
        match.screen = Screen::AdminList;
        match.name = kind.listName;
    } else if (segments[2] == QLatin1String("create")) {
        match.screen = Screen::AdminCreate;
        match.name = kind.createName;
    } else {
        match.screen = Screen::AdminEdit;
        match.name = kind.editName;
        match.parameter = segments[2];
        if (kind.decimalKey) {
            match.decimalKey = parseDecimal(segments[2]);
            // An empty RouteMatch, not std::nullopt, ends the search: "/admin/books/abc" shows
            // NotFound without trying the kinds that follow, if books have decimal keys.
            if (!match.decimalKey)
                return RouteMatch{};
        }
    }
    return match;
}

}  // namespace

QString normalizedPath(const QString& path)
{
    return QLatin1Char('/') + segmentsOf(path).join(QLatin1Char('/'));
}

RouteTable::RouteTable(QList<AdminKindRoutes> kinds)
    : m_kinds(std::move(kinds))
{
}

RouteMatch RouteTable::match(const QString& path) const
{
    const QStringList segments = segmentsOf(path);
    // The fixed routes come first, so a kind whose path is "desk" would not get "/admin/desk" for
    // its list, though "/admin/desk/create" would still reach it.
    for (const Route& route : routeTable) {
        if (const std::optional<QString> parameter = matchOne(route, segments)) {
            RouteMatch match;
            match.screen = route.screen;
            match.module = route.module;
            match.parameter = *parameter;
            match.name = screenName(route.screen);
            return match;
        }
    }
    // The position in m_kinds becomes RouteMatch::kind, so the order given to the constructor has
    // to agree with whoever reads that index.
    for (int i = 0; i < m_kinds.size(); ++i)
        if (std::optional<RouteMatch> match = matchKind(m_kinds[i], i, segments))
            return *match;
    return {};
}

QString RouteTable::adminLandingPath() const
{
    return m_kinds.isEmpty() ? QStringLiteral("/admin/dashboard") : QStringLiteral("/admin/") + m_kinds.first().path;
}

QString screenName(Screen screen)
{
    // Without a default case, a compiler that warns about unhandled enumerators points here when
    // Screen grows. The text can differ from the enumerator: AdminLoanRules is "LoanRules".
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
    case Screen::AdminDesk:
        return QStringLiteral("AdminDesk");
    case Screen::AdminLoanRules:
        return QStringLiteral("LoanRules");
    case Screen::AdminList:
    case Screen::AdminCreate:
    case Screen::AdminEdit:
        break;  // named by their kind's row (RouteMatch::name)
    }
    return {};
}
