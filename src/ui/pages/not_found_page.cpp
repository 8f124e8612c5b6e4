/*
 * Builds a plain page with the app bar on top and a title and home button in the middle. It keeps
 * no state: the button's click asks the router for "/".
 */
#include "ui/pages/not_found_page.h"

#include "ui/theme/theme.h"

#include "routes/router.h"
#include "ui/context/app_context.h"
#include "ui/widgets/appbar/app_bar_widget.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

NotFoundPage::NotFoundPage(const AppContext& context, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("NotFound"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AppBarWidget(context, this));
    // This stretch and the one after the button share the free height equally, which keeps the
    // title and the button centred below the app bar.
    column->addStretch();
    auto* title = new QLabel(tr("Page not found"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setObjectName(QStringLiteral("notFoundTitle"));
    column->addWidget(title);
    column->addSpacing(24);
    auto* home = new QPushButton(tr("Back to Home"), this);
    home->setObjectName(QStringLiteral("homeButton"));
    home->setMinimumSize(140, 44);
    Theme::style::setRole(*home, Theme::style::Role::primary);
    // The lambda holds a reference to the router, not to the context parameter, so the router has
    // to outlive this page.
    Router& router = context.router();
    connect(home, &QPushButton::clicked, this, [&router] { router.navigateTo(QStringLiteral("/")); });
    column->addWidget(home, 0, Qt::AlignHCenter);
    column->addStretch();
}
