/*
 * Builds an inner screen with one centred label, which takes the free height of the body through
 * its stretch of 1.
 */
#include "ui/pages/admin/dashboard/dashboard.h"

#include "ui/theme/theme.h"

#include <QLabel>
#include <QVBoxLayout>

Dashboard::Dashboard(const AppContext& context, QWidget* parent)
    : AdminInnerScreen(context, QStringLiteral("Dashboard"), parent)
{
    setObjectName(QStringLiteral("Dashboard"));
    auto* text = new QLabel(QStringLiteral("Dashboard"), this);
    text->setObjectName(QStringLiteral("dashboardText"));
    text->setAlignment(Qt::AlignCenter);
    // Changed on a copy, since font() gives read access alone.
    QFont font = text->font();
    font.setPixelSize(Theme::adminShell::dashboardTextSize);
    text->setFont(font);
    body()->addWidget(text, 1);
}
