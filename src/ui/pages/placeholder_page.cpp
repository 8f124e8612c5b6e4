/*
 * Shows a matched route as a title bar above the screen's name and path parameter. The route's
 * module picks the bar through titleBarFor, and the match is kept in the page so that match() can
 * report it.
 */
#include "ui/pages/placeholder_page.h"

#include "ui/theme/theme.h"

#include "ui/context/app_context.h"
#include "ui/widgets/appbar/admin_appbar.h"
#include "ui/widgets/appbar/app_bar_widget.h"
#include "ui/widgets/titlebar/right_side.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
QWidget* titleBarFor(const AppContext& context, const RouteMatch& match, QWidget* parent)
{
    switch (match.module) {
    case RouteModule::App:
        return new AppBarWidget(context, parent);
    case RouteModule::Auth: {
        // The sign-in family builds its own bar around the right half.
        const QColor bar = QColor::fromRgba(AppBarWidget::background);
        // The bar's own colour serves as the base, with a darker shade derived from it:
        // darker(140) divides the brightness by 1.4.
        return new RightSide(context, {bar.darker(140), bar, Theme::color::of(Theme::color::subtleHover)}, parent);
    }
    case RouteModule::Admin:
        return new AdminAppbar(screenName(match.screen), parent);
    }
    // Reached just for a value outside the three modules handled above.
    return nullptr;
}
}  // namespace

PlaceholderPage::PlaceholderPage(const AppContext& context, RouteMatch match, QWidget* parent)
    : QWidget(parent)
    , m_match(std::move(match))
{
    // The match parameter has been moved from by now, so the constructor body reads m_match
    // throughout.
    setObjectName(screenName(m_match.screen));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (m_match.module == RouteModule::Admin)
        column->addSpacing(AdminAppbar::topOffset);
    column->addWidget(titleBarFor(context, m_match, this));

    QString text = screenName(m_match.screen);
    // A route with a parameter gets a second line, for example the screen's name above "dune";
    // without one the name stands alone.
    if (!m_match.parameter.isEmpty())
        text += QStringLiteral("\n") + m_match.parameter;
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("placeholderText"));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;")
                             .arg(Theme::color::css(Theme::color::textMuted))
                             .arg(Theme::font::heading));
    // The stretch factor gives the label the height left under the bar, and its alignment centres
    // the text there.
    column->addWidget(label, 1);
}
