#include "ui/pages/admin/dashboard/main_dashboard.h"

#include "core/helper/responsive.h"
#include "ui/widgets/appbar/admin_titlebar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

MainDashboard::MainDashboard(const AppContext& context, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MainDashboard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titlebar = new AdminTitlebar(context, this);
    column->addWidget(m_titlebar);
    m_innerArea = new QHBoxLayout;
    column->addLayout(m_innerArea, 1);
    applyMargins();
}

void MainDashboard::setInnerScreen(QWidget* screen)
{
    if (m_inner) {
        m_inner->hide();
        m_inner->deleteLater();  // the move may come from inside it
    }
    m_inner = screen;
    if (screen) {
        screen->setParent(this);
        m_innerArea->addWidget(screen);
        screen->show();
    }
}

void MainDashboard::applyMargins()
{
    m_innerArea->setContentsMargins(Responsive(this).isMobile() ? 10 : 0, 0, 10, 0);
}

void MainDashboard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyMargins();
}
