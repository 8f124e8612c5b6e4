#include "app/screen_factory.h"

#include "ui/pages/admin/books/book_form_screen.h"
#include "ui/pages/admin/category/name_form_screen.h"
#include "ui/pages/admin/circulation/circulation_desk_screen.h"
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
    case Screen::CreateBook:
        return new BookFormScreen(context, FormMode::Create, {}, systemImagePicker(), parent);
    case Screen::EditBooks:
        return new BookFormScreen(context, FormMode::Edit, match.parameter, systemImagePicker(), parent);
    case Screen::CreateCategory:
        return new NameFormScreen(context, NameKind::Category, FormMode::Create, {}, parent);
    case Screen::EditCategory:
        return new NameFormScreen(context, NameKind::Category, FormMode::Edit, match.parameter, parent);
    case Screen::CreateAuthor:
        return new NameFormScreen(context, NameKind::Author, FormMode::Create, {}, parent);
    case Screen::EditAuthor:
        return new NameFormScreen(context, NameKind::Author, FormMode::Edit, match.parameter, parent);
    case Screen::CreatePublisher:
        return new NameFormScreen(context, NameKind::Publisher, FormMode::Create, {}, parent);
    case Screen::EditPublisher:
        return new NameFormScreen(context, NameKind::Publisher, FormMode::Edit, match.parameter, parent);
    case Screen::CreateUser:
        return new UserFormScreen(context, FormMode::Create, {}, parent);
    case Screen::EditUser:
        return new UserFormScreen(context, FormMode::Edit, match.parameter, parent);
    case Screen::CreateLend:
        return new LendFormScreen(context, FormMode::Create, std::nullopt, parent);
    case Screen::EditLend:
        return new LendFormScreen(context, FormMode::Edit, match.lendId, parent);
    case Screen::AdminDesk:
        return new CirculationDeskScreen(context, parent);
    case Screen::Home:
        return new Home(context, parent);
    case Screen::BookDetail:
        return new BookDetail(context, match.parameter, parent);
    case Screen::CategoryPage:
        return new CategoryPage(context, parent);
    case Screen::CategoryDetail:
        return new CategoryDetail(context, match.parameter, parent);
    case Screen::AdminBook:
    case Screen::AdminCategory:
    case Screen::AdminAuthor:
    case Screen::AdminPublisher:
    case Screen::AdminUser:
    case Screen::AdminLend:
        return new AdminListPage(context, *adminListDefinition(match.screen), parent);
    }
    return new NotFoundPage(context, parent);  // a value outside the enumeration
}

}  // namespace

QWidget* buildScreen(const AppContext& context, const RouteMatch& match, QWidget* parent)
{
    return named(makeScreen(context, match, parent), match.screen);
}
