#include "ui/widgets/titlebar/back_button.h"

#include "core/helper/responsive.h"
#include "routes/router.h"
#include "ui/widgets/support/material_icons.h"

BackButton::BackButton(Router& router, Shown rule, QWidget* parent)
    : QToolButton(parent), m_router(router), m_rule(rule)
{
    setObjectName(QStringLiteral("backButton"));
    setFont(materialIconFont(20));
    setText(QString(QChar(MaterialIcon::chevronLeft)));
    setFixedSize(34, 34);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral(
        "QToolButton { border: none; border-radius: 17px; color: #F3F4F6; background: transparent; }"
        "QToolButton:hover { background: rgba(255, 255, 255, 0.12); }"));
    connect(this, &QToolButton::clicked, this, [this] { m_router.goBack(); });
    connect(&router, &Router::historyChanged, this, &BackButton::refresh);
    refresh();
}

void BackButton::refresh()
{
    bool shown = m_router.canGoBack();
    if (m_rule == Shown::OnMobileWhenCanGoBack)
        shown = shown && Responsive(this).isMobile();
    // Hidden widgets keep no layout space, so the logo moves to the start.
    setVisible(shown);
}
