/*
 * Paints a rounded, shadowed header bar holding a menu button and a title. The button's click is
 * passed on as drawerRequested, so the bar opens nothing itself. Whether the button shows is
 * decided again on each show and resize event, since the constructor leaves that open.
 */
#include "ui/widgets/appbar/admin_appbar.h"

#include "ui/theme/theme.h"

#include "ui/widgets/support/material_icons.h"
#include "ui/widgets/support/responsive.h"
#include "ui/widgets/support/screen_heading.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {
constexpr double radius = 10;
}

AdminAppbar::AdminAppbar(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("adminAppbar"));
    setFixedHeight(height);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 1);
    shadow->setColor(Theme::color::of(Theme::color::shadow));
    // The effect works on what the widget renders, so the shadow follows the rounded shape from
    // paintEvent, and the child widgets are drawn through it too.
    setGraphicsEffect(shadow);

    m_drawerButton = new QToolButton(this);
    m_drawerButton->setObjectName(QStringLiteral("drawerButton"));
    m_drawerButton->setFont(materialIconFont(22));
    m_drawerButton->setText(QString(QChar(MaterialIcon::menu)));
    m_drawerButton->setAutoRaise(true);
    m_drawerButton->setAccessibleName(tr("Menu"));
    connect(m_drawerButton, &QToolButton::clicked, this, &AdminAppbar::drawerRequested);

    auto* label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("title"));
    ScreenHeading::mark(*label);
    // QLabel guesses the format by default, so a title containing tags would otherwise be rendered
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(Theme::font::heading);
    label->setFont(font);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Theme::space::medium, 0, Theme::space::large, 0);
    row->setSpacing(Theme::space::medium);
    row->addWidget(m_drawerButton);
    row->addWidget(label, 1);
}

void AdminAppbar::refreshLeading()
{
    // A hidden widget takes no room in the row, so on wider windows the title moves to the left
    // margin.
    m_drawerButton->setVisible(Responsive(this).isMobile());
}

void AdminAppbar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshLeading();
}

void AdminAppbar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshLeading();
}

void AdminAppbar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Pixels outside the rounded corners stay unpainted, so whatever lies behind the bar shows
    // there.
    path.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(path, QColor::fromRgba(background));
}
