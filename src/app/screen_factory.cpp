/*
 * Turns the route table's match into a live widget. buildScreen picks a constructor by the match's
 * screen value, passes the shared context and the Qt parent on to the new widget, then gives it an
 * object name if it still has none. Nothing is cached here, so each call makes a new screen, and a
 * route that leads to no screen gets the not-found page instead of null.
 */
#include "app/screen_factory.h"

#include "ui/context/app_context.h"
#include "ui/pages/admin/circulation/circulation_desk_screen.h"
#include "ui/pages/admin/circulation/loan_rules_screen.h"
#include "ui/pages/admin/dashboard/dashboard.h"
#include "ui/pages/admin/dashboard/main_dashboard.h"
#include "ui/pages/admin/kinds/admin_kind.h"
#include "ui/pages/auth/forgot_page.h"
#include "ui/pages/auth/login_page.h"
#include "ui/pages/auth/register_page.h"
#include "ui/pages/not_found_page.h"
#include "ui/pages/user/book/book_detail.h"
#include "ui/pages/user/category/category_detail.h"
#include "ui/pages/user/category/category_page.h"
#include "ui/pages/user/home/home.h"
#include "ui/pages/user/lend/lend_page.h"

namespace {

// Screens carry their component name ("CreateBook") unless they chose a name of their
// own, as the router's tests and diagnostics read it.
QWidget* named(QWidget* screen, const RouteMatch& match)
{
    if (screen->objectName().isEmpty())
        screen->setObjectName(match.name);
    return screen;
}

QWidget* makeScreen(const AppContext& context, const RouteMatch& match, QWidget* parent)
{
    // Every screen is named here: a new one without its case is a compiler warning.
    switch (match.screen) {
    case Screen::NotFound:
        return new NotFoundPage(context, parent);
    case Screen::MainDashboard:
        return new MainDashboard(context, parent);
    case Screen::Dashboard:
        return new Dashboard(context, parent);
    case Screen::LoginPage:
        return new LoginPage(context, parent);
    case Screen::RegisterPage:
        return new RegisterPage(context, parent);
    case Screen::ForgotPage:
        return new ForgotPage(context, parent);
    case Screen::LendPage:
        return new LendPage(context, parent);
    case Screen::AdminList:
    case Screen::AdminCreate:
    case Screen::AdminEdit:
        if (const AdminKind* kind = kindOf(context.adminKinds(), match))
            if (QWidget* screen = buildKindScreen(context, *kind, match, parent))
                return screen;
        break;
    case Screen::AdminDesk:
        return new CirculationDeskScreen(context, parent);
    case Screen::AdminLoanRules:
        return new LoanRulesScreen(context, parent);
    case Screen::Home:
        return new Home(context, parent);
    case Screen::BookDetail:
        // The route's parameter is handed over as matched; nothing is checked here, so the screen
        // has to cope with a value that fits no book.
        return new BookDetail(context, match.parameter, parent);
    case Screen::CategoryPage:
        return new CategoryPage(context, parent);
    case Screen::CategoryDetail:
        return new CategoryDetail(context, match.parameter, parent);
    }
    // Also reached by the administration cases when they find no kind or no screen.
    return new NotFoundPage(context, parent);  // a value outside the enumeration
}

}  // namespace

QWidget* buildScreen(const AppContext& context, const RouteMatch& match, QWidget* parent)
{
    return named(makeScreen(context, match, parent), match);
}
