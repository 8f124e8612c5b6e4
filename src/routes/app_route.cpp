/*
 * Makes a new widget for the matched screen on each call; a screen without its own case gets the
 * placeholder, which receives the match too.
 */
#include "routes/app_route.h"

#include "ui/pages/admin/dashboard/main_dashboard.h"
#include "ui/pages/not_found_page.h"
#include "ui/pages/placeholder_page.h"

QWidget* buildScreen(const AppContext& context, const RouteMatch& match)
{
    switch (match.screen) {
    case Screen::NotFound:
        return new NotFoundPage(context);
    case Screen::MainDashboard:
        return new MainDashboard(context);
    default:
        return new PlaceholderPage(context, match);
    }
}
