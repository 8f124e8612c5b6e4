#pragma once

#include <QList>
#include <QString>
#include <optional>

// Every screen a route path can show. The administration kinds' screens are three
// values for all of them: which kind a match is for is RouteMatch::kind.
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
    // administration module: the shell, its placeholder and each kind's three screens
    MainDashboard,
    Dashboard,
    AdminList,
    AdminCreate,
    AdminEdit,
    AdminDesk,  // the circulation desk, a screen of its own (not a kind)
    AdminLoanRules,  // the library's loan rules (the policy), one form
};

enum class RouteModule { App, Auth, Admin };

// The routes of one administration kind, as its row gives them: "/admin/<path>" lists
// it, "/admin/<path>/create" adds one, "/admin/<path>/<key>" edits one.
struct AdminKindRoutes {
    QString path;  // "books"
    QString listName;  // the screens' component names: "AdminBook"
    QString createName;  // "CreateBook"
    QString editName;  // "EditBooks"
    bool decimalKey = false;  // an edit path whose key is not a decimal integer shows NotFound
};

// What a path resolves to. `parameter` is the ":slug" or ":id" segment as text;
// `decimalKey` is set only for the edit screen of a kind with decimal keys.
struct RouteMatch {
    Screen screen = Screen::NotFound;
    RouteModule module = RouteModule::App;
    QString parameter;
    std::optional<qint64> decimalKey;
    int kind = -1;  // the administration kind's index in the table's kinds; -1 for other screens
    QString name = QStringLiteral("NotFound");  // the screen's component name ("EditBooks")

    bool operator==(const RouteMatch&) const = default;
};

// "/admin/books/" and "/admin/books" are the same path; "" is "/".
QString normalizedPath(const QString& path);

// The component name of a screen that is not one of a kind's three ("BookDetail").
QString screenName(Screen screen);

// The route table: the program's fixed routes and the routes of the administration
// kinds it is given, in their order. Literal segments win over parameters.
class RouteTable {
public:
    explicit RouteTable(QList<AdminKindRoutes> kinds = {});

    // A path that matches nothing, or an edit key a kind wants decimal that is not,
    // resolves to Screen::NotFound.
    RouteMatch match(const QString& path) const;

    const QList<AdminKindRoutes>& kinds() const { return m_kinds; }
    // What "/admin" shows inside the administration shell: the first kind's list (the
    // sidebar's first item, the one a new sidebar selects); the placeholder without kinds.
    QString adminLandingPath() const;

private:
    QList<AdminKindRoutes> m_kinds;
};
