#include "ui/pages/auth/auth_screen.h"

#include "app/theme.h"

#include "app/app_context.h"
#include "core/helper/responsive.h"
#include "cubit/holder_scope.h"
#include "ui/widgets/support/circular_progress.h"
#include "ui/widgets/support/material_icons.h"
#include "ui/widgets/titlebar/right_side.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int coverHeight = 500;

QLabel* heading(const QString& text, int pixelSize, QFont::Weight weight, qreal spacing, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font(QString::fromLatin1(Theme::font::family));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    label->setFont(font);
    return label;
}

} // namespace

AuthScreen::AuthScreen(const AppContext& context, Layout layout, QWidget* parent)
    : QWidget(parent), context_(context), auth_(context.holders().get<AuthenticationCubit>()), layout_(std::move(layout))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new RightSide(context, RightSide::Colors{Theme::color::of(Theme::color::readerAccountButton), Theme::color::of(Theme::color::readerWindowButtons), Theme::color::of(Theme::color::fieldBorder)}, this));

    card_ = new QFrame;
    card_->setObjectName(QStringLiteral("authCard"));
    card_->setStyleSheet(QStringLiteral("#authCard { background: %1; border-radius: %2px; }").arg(Theme::color::css(Theme::color::authCard)).arg(Theme::radius::card));
    auto* content = new QVBoxLayout(card_);
    content->setContentsMargins(Theme::space::card, Theme::space::card, Theme::space::card, Theme::space::card);
    content->setSpacing(Theme::space::small);
    content->addStretch();

    back_ = new QPushButton(QString(QChar(MaterialIcon::arrowBack)) + QStringLiteral("  ") + layout_.backLabel, card_);
    back_->setObjectName(QStringLiteral("backButton"));
    back_->setFlat(true);
    back_->setCursor(Qt::PointingHandCursor);
    back_->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 0;"));
    content->addWidget(back_, 0, Qt::AlignLeft);
    content->addWidget(heading(QStringLiteral("Silverbrook Library"), Theme::font::display, QFont::DemiBold, 1.3, card_));
    content->addWidget(heading(layout_.subtitle, Theme::font::heading, QFont::Light, 0, card_));
    content->addSpacing(Theme::space::medium);
    body_ = new QVBoxLayout;
    body_->setSpacing(Theme::space::medium);
    content->addLayout(body_);
    content->addStretch();

    // The card, centred between two equal flexible gaps.
    auto* centring = new QWidget;
    auto* rows = new QVBoxLayout(centring);
    rows->setContentsMargins(Theme::space::large, Theme::space::large, Theme::space::large, Theme::space::large);
    rows->addStretch();
    rows->addWidget(card_, 0, Qt::AlignHCenter);
    rows->addStretch();
    if (layout_.scrollable) {
        scroll_ = new QScrollArea(this);
        scroll_->setWidgetResizable(true);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidget(centring);
        column->addWidget(scroll_, 1);
    } else {
        centring->setParent(this);
        column->addWidget(centring, 1);
    }

    cover_ = new QWidget(card_);
    cover_->setObjectName(QStringLiteral("busyCover"));
    cover_->setAttribute(Qt::WA_StyledBackground);
    cover_->setStyleSheet(QStringLiteral("#busyCover { background: %1; border-radius: %2px; }").arg(Theme::color::css(Theme::color::authBusyCover)).arg(Theme::radius::card));
    auto* shadow = new QGraphicsDropShadowEffect(cover_);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    cover_->setGraphicsEffect(shadow);
    auto* coverLayout = new QVBoxLayout(cover_);
    coverLayout->addWidget(new CircularProgress(96, 10, Theme::color::of(Theme::color::accent), cover_), 0, Qt::AlignCenter);

    connect(&auth_, &CubitBase::stateChanged, this, [this] {
        coverWhileBusy();
        react(auth_.state());
    });
    fitCard();
    coverWhileBusy();
}

void AuthScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitCard();
}

void AuthScreen::gapRightFromTablet(QWidget* cell, int gap)
{
    gappedCells_.emplace_back(cell, gap);
    fitCard();
}

void AuthScreen::fitCard()
{
    const Responsive responsive(this);
    for (const auto& [cell, gap] : gappedCells_) cell->setContentsMargins(0, 0, responsive.isMobile() ? 0 : gap, 0);
    card_->setFixedSize(int(responsive.scale(layout_.cardWidth)), layout_.cardHeight(responsive.width()));
    cover_->setGeometry(0, 0, card_->width(), qMin(coverHeight, card_->height()));
}

void AuthScreen::coverWhileBusy()
{
    const bool busy = std::holds_alternative<AuthenticationLoadDialog>(auth_.state());
    cover_->setVisible(busy);
    if (busy) cover_->raise();
}
