/*
 * Builds a title bar from a leading back button and two sides that share the remaining width.
 * Navigation goes through the router taken from the context, which the back button and the
 * "Homepage" action both use. Show and resize events refresh the back button.
 */
#include "ui/widgets/appbar/admin_titlebar.h"

#include "routes/router.h"
#include "ui/context/app_context.h"
#include "ui/widgets/support/responsive_grid_row.h"
#include "ui/widgets/titlebar/back_button.h"
#include "ui/widgets/titlebar/drag_area.h"
#include "ui/widgets/titlebar/left_side.h"
#include "ui/widgets/titlebar/right_side.h"
#include "ui/widgets/titlebar/text_button.h"

#include <QHBoxLayout>

AdminTitlebar::AdminTitlebar(const AppContext& context, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("adminTitlebar"));
    // Without this a plain child widget does not fill its background, and the palette colour set
    // below would not appear.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor::fromRgba(background));
    setPalette(p);
    setFixedHeight(LeftSide::height);

    Router& router = context.router();
    m_leading = new BackButton(router, BackButton::Shown::OnMobileWhenCanGoBack, this);
    // The lambda holds the router by reference, so the router must outlive this button.
    m_left = new LeftSide(context,
        {new DragArea(15), makeTextButton(tr("Homepage"), [&router] { router.navigateTo(QStringLiteral("/")); })},
        this);
    m_right = new RightSide(context,
        {QColor::fromRgba(accountButton), QColor::fromRgba(background), QColor::fromRgba(accountButton)}, this);

    // The grid gets its own container so that its two equal spans divide only the width left
    // beside the back button.
    auto* cells = new QWidget(this);
    auto* grid = new ResponsiveGridRow(cells);
    grid->setCellAlignment(Qt::AlignTop);
    grid->addWidget(m_left, GridSpan::all(6));
    grid->addWidget(m_right, GridSpan::all(6));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_leading, 0, Qt::AlignVCenter);
    row->addWidget(cells, 1);
}

void AdminTitlebar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_leading->refresh();
}

void AdminTitlebar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_leading->refresh();
}
