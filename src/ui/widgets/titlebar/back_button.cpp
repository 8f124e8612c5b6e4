/*
 * Ties a tool button to the router: a click goes back, and refresh() works out the visibility anew
 * at construction, on every historyChanged signal and whenever the owner calls it.
 */
#include "ui/widgets/titlebar/back_button.h"
#include "ui/context/desk_screen.h"

#include "ui/theme/theme.h"

#include "routes/router.h"
#include "ui/widgets/support/material_icons.h"
#include "ui/widgets/support/responsive.h"

BackButton::BackButton(Router& router, Shown rule, QWidget* parent)
    : QToolButton(parent)
    , m_router(router)
    , m_rule(rule)
{
    setObjectName(QStringLiteral("backButton"));
    setFont(materialIconFont(20));
    setText(QString(QChar(MaterialIcon::chevronLeft)));
    setAccessibleName(tr("Back"));
    setToolTip(DeskKeys::tip(tr("Back"), DeskKeys::back()));
    setFixedSize(34, 34);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, [this] { m_router.goBack(); });
    connect(&router, &Router::historyChanged, this, &BackButton::refresh);
    refresh();
}

void BackButton::refresh()
{
    bool shown = m_router.canGoBack();
    // Nothing here listens for a change of window width, so under this rule the owner has to call
    // refresh() after a resize.
    if (m_rule == Shown::OnMobileWhenCanGoBack)
        shown = shown && Responsive(this).isMobile();
    // Hidden widgets keep no layout space, so the logo moves to the start.
    setVisible(shown);
}
