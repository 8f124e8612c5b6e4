/*
 * Builds a fixed-height title bar whose two sides take equal spans of a responsive grid. Its text
 * buttons act on the router from the context, and the bar keeps no navigation state of its own.
 */
#include "ui/widgets/appbar/app_bar_widget.h"

#include "ui/theme/theme.h"

#include "routes/router.h"
#include "ui/context/app_context.h"
#include "ui/widgets/support/responsive_grid_row.h"
#include "ui/widgets/titlebar/left_side.h"
#include "ui/widgets/titlebar/right_side.h"
#include "ui/widgets/titlebar/text_button.h"

#include <QPalette>

namespace {
constexpr QRgb accountButton = Theme::color::readerAccountButton;
constexpr QRgb defaultHover = Theme::color::subtleHover;
}  // namespace

AppBarWidget::AppBarWidget(const AppContext& context, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("appBar"));
    // The Window colour set below is painted only because the widget fills its own background.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor::fromRgba(background));
    setPalette(p);
    setFixedHeight(height);

    Router& router = context.router();
    // Both actions call replaceWith, not navigateTo as the administration bar's "Homepage" does.
    // They capture the router by reference, so it must outlive the buttons.
    m_left = new LeftSide(context,
        {makeTextButton(tr("Home"), [&router] { router.replaceWith(QStringLiteral("/")); }),
            makeTextButton(tr("Category"), [&router] { router.replaceWith(QStringLiteral("/category")); })},
        this);
    m_right = new RightSide(context,
        // fromRgba: QColor(QRgb) drops the alpha, and the white tint became a white box.
        {QColor::fromRgba(accountButton), QColor::fromRgba(background), QColor::fromRgba(defaultHover)}, this);

    auto* row = new ResponsiveGridRow(this);
    row->setCellAlignment(Qt::AlignTop);
    row->addWidget(m_left, GridSpan::all(6));
    row->addWidget(m_right, GridSpan::all(6));
}
