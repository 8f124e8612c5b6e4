#include "app/screen_factory.h"

#include "ui/pages/admin/books/book_form_screen.h"
#include "ui/pages/admin/category/name_form_screen.h"
#include "ui/pages/admin/dashboard/dashboard.h"
#include "ui/pages/admin/dashboard/main_dashboard.h"
#include "ui/pages/admin/lend/lend_form_screen.h"
#include "ui/pages/admin/list/admin_list_page.h"
#include "ui/pages/admin/user/user_form_screen.h"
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
QWidget* named(QWidget* screen, Screen which)
{
    if (screen->objectName().isEmpty())
        screen->setObjectName(screenName(which));
    return screen;
}

QWidget* makeScreen(const AppContext& context, const RouteMatch& match)
{
    // Every screen is named here: a new one without its case is a compiler warning.
    switch (match.screen) {
    case Screen::NotFound:
        return new NotFoundPage(context);
    case Screen::MainDashboard:
        return new MainDashboard(context);
    case Screen::Dashboard:
        return new Dashboard(context);
    case Screen::LoginPage:
        return new LoginPage(context);
    case Screen::RegisterPage:
        return new RegisterPage(context);
    case Screen::ForgotPage:
        return new ForgotPage(context);
    case Screen::LendPage:
        return new LendPage(context);
    case Screen::CreateBook:
        return new BookFormScreen(context, FormMode::Create);
    case Screen::EditBooks:
        return new BookFormScreen(context, FormMode::Edit, match.parameter);
    case Screen::CreateCategory:
        return new NameFormScreen(context, NameKind::Category, FormMode::Create);
    case Screen::EditCategory:
        return new NameFormScreen(context, NameKind::Category, FormMode::Edit, match.parameter);
    case Screen::CreateAuthor:
        return new NameFormScreen(context, NameKind::Author, FormMode::Create);
    case Screen::EditAuthor:
        return new NameFormScreen(context, NameKind::Author, FormMode::Edit, match.parameter);
    case Screen::CreatePublisher:
        return new NameFormScreen(context, NameKind::Publisher, FormMode::Create);
    case Screen::EditPublisher:
        return new NameFormScreen(context, NameKind::Publisher, FormMode::Edit, match.parameter);
    case Screen::CreateUser:
        return new UserFormScreen(context, FormMode::Create);
    case Screen::EditUser:
        return new UserFormScreen(context, FormMode::Edit, match.parameter);
    case Screen::CreateLend:
        return new LendFormScreen(context, FormMode::Create);
    case Screen::EditLend:
        return new LendFormScreen(context, FormMode::Edit, match.lendId);
    case Screen::Home:
        return new Home(context);
    case Screen::BookDetail:
        return new BookDetail(context, match.parameter);
    case Screen::CategoryPage:
        return new CategoryPage(context);
    case Screen::CategoryDetail:
        return new CategoryDetail(context, match.parameter);
    case Screen::AdminBook:
    case Screen::AdminCategory:
    case Screen::AdminAuthor:
    case Screen::AdminPublisher:
    case Screen::AdminUser:
    case Screen::AdminLend:
        return new AdminListPage(context, *adminListDefinition(match.screen));
    }
    return new NotFoundPage(context);  // a value outside the enumeration
}

}  // namespace

QWidget* buildScreen(const AppContext& context, const RouteMatch& match)
{
    return named(makeScreen(context, match), match.screen);
}
