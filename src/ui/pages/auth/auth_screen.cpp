#include "ui/pages/auth/auth_screen.h"
#include "ui/context/desk_screen.h"

#include "ui/theme/theme.h"

#include "core/service/requests_in_flight.h"
#include "cubit/holder_scope.h"
#include "ui/context/app_context.h"
#include "ui/widgets/custom_field/field_shell.h"
#include "ui/widgets/support/busy_overlay.h"
#include "ui/widgets/support/circular_progress.h"
#include "ui/widgets/support/cover_layer.h"
#include "ui/widgets/support/material_icons.h"
#include "ui/widgets/support/responsive.h"
#include "ui/widgets/titlebar/right_side.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Letter spacing is absolute, in pixels, so it does not grow with the font size; 0 leaves the
// letters as the font sets them.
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

}  // namespace

AuthScreen::AuthScreen(const AppContext& context, Layout layout, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_auth(context.holders().get<AuthenticationCubit>())
    , m_layout(std::move(layout))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new RightSide(context,
        RightSide::Colors{Theme::color::of(Theme::color::readerAccountButton),
            Theme::color::of(Theme::color::readerWindowButtons), Theme::color::of(Theme::color::fieldBorder)},
        this));

    m_card = new QFrame;
    m_card->setObjectName(QStringLiteral("authCard"));
    auto* content = new QVBoxLayout(m_card);
    content->setContentsMargins(Theme::space::card, Theme::space::card, Theme::space::card, Theme::space::card);
    content->setSpacing(Theme::space::small);
    content->addStretch();

    m_back
        = new QPushButton(QString(QChar(MaterialIcon::arrowBack)) + QStringLiteral("  ") + m_layout.backLabel, m_card);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setAccessibleName(m_layout.backLabel);  // without the arrow glyph
    m_back->setToolTip(DeskKeys::tip(m_layout.backLabel, DeskKeys::back()));
    m_back->setFlat(true);
    m_back->setCursor(Qt::PointingHandCursor);
    content->addWidget(m_back, 0, Qt::AlignLeft);
    content->addWidget(
        heading(QStringLiteral("Silverbrook Library"), Theme::font::display, QFont::DemiBold, 1.3, m_card));
    content->addWidget(heading(m_layout.subtitle, Theme::font::heading, QFont::Light, 0, m_card));
    content->addSpacing(Theme::space::medium);
    m_body = new QVBoxLayout;
    m_body->setSpacing(Theme::space::medium);
    content->addLayout(m_body);
    content->addStretch();

    // The card, centred between two equal flexible gaps.
    auto* centring = new QWidget;
    auto* rows = new QVBoxLayout(centring);
    rows->setContentsMargins(Theme::space::large, Theme::space::large, Theme::space::large, Theme::space::large);
    rows->addStretch();
    rows->addWidget(m_card, 0, Qt::AlignHCenter);
    rows->addStretch();
    // A window too small for the card scrolls instead of cutting the form off.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("authScroll"));
    // Only a frame around the fields: Tab goes to them (the area scrolls to the one
    // focused), not to the area itself.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(centring);
    column->addWidget(m_scroll, 1);

    m_cover = new CoverLayer(m_card);
    m_cover->setObjectName(QStringLiteral("busyCover"));
    m_cover->setAttribute(Qt::WA_StyledBackground);
    auto* shadow = new QGraphicsDropShadowEffect(m_cover);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    m_cover->setGraphicsEffect(shadow);
    auto* coverLayout = new QVBoxLayout(m_cover);
    coverLayout->addStretch(1);
    coverLayout->addWidget(
        new CircularProgress(96, 10, Theme::color::of(Theme::color::accent), m_cover), 0, Qt::AlignCenter);
    // A library that does not answer must not hold the screen for the whole time-out:
    // after a few seconds the wait can be given up, and the operation then fails
    // with its own words (a registration that may have been made says so).
    m_stopWaiting = new QPushButton(tr("Cancel"), m_cover);
    m_stopWaiting->setObjectName(QStringLiteral("stopWaiting"));
    m_stopWaiting->setCursor(Qt::PointingHandCursor);
    m_stopWaiting->setMinimumSize(stopWaitingWidth, Theme::size::dialogButton);
    Theme::style::setRole(*m_stopWaiting, Theme::style::Role::neutral);
    m_stopWaiting->hide();
    coverLayout->addSpacing(Theme::space::large);
    coverLayout->addWidget(m_stopWaiting, 0, Qt::AlignCenter);
    coverLayout->addStretch(1);
    m_offerStop.setSingleShot(true);
    m_offerStop.setInterval(BusyOverlay::cancelOffer);
    connect(&m_offerStop, &QTimer::timeout, m_stopWaiting, &QWidget::show);
    connect(m_stopWaiting, &QPushButton::clicked, this, [this] {
        const std::shared_ptr<RequestsInFlight>& requests = m_context.holders().settings().inFlight;
        if (requests)
            requests->cancelSince(m_busySince);
    });

    connect(&m_auth, &CubitBase::stateChanged, this, [this] {
        coverWhileBusy();
        react(m_auth.state());
    });
    fitCard();
    coverWhileBusy();
}

void AuthScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitCard();
}

void AuthScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;  // the window came back, the screen did not open
    // Looked up on showing, not in the constructor, because the derived screen adds its fields
    // only after this base is built.
    const QList<FieldShell*> fields = m_card->findChildren<FieldShell*>();  // in form order
    for (FieldShell* field : fields)
        field->reserveMessageLine();
    // The first field takes the typing.
    if (!fields.isEmpty())
        fields.first()->setFocus(Qt::OtherFocusReason);
}

// Applies the gap right away and keeps the pointer for later resizes, so the cell must live as
// long as the screen can be resized.
void AuthScreen::gapRightFromTablet(QWidget* cell, int gap)
{
    m_gappedCells.emplace_back(cell, gap);
    fitCard();
}

// Adapts gaps and card to the current width. A cell registered with a gap of 8 gets a right margin
// of 8, or 0 on mobile widths, where it would only narrow the cell.
void AuthScreen::fitCard()
{
    const Responsive responsive(this);
    for (const auto& [cell, gap] : m_gappedCells)
        cell->setContentsMargins(0, 0, responsive.isMobile() ? 0 : gap, 0);
    // The height is a minimum: a form that needs more (validation messages, a
    // narrow window stacking the fields) makes the card taller, never clips it.
    m_card->setFixedWidth(int(responsive.scale(m_layout.cardWidth)));
    // Asked again on each call, since the height may depend on the width.
    m_card->setMinimumHeight(m_layout.cardHeight(responsive.width()));
}

void AuthScreen::coverWhileBusy()
{
    const bool busy = std::holds_alternative<AuthenticationLoadDialog>(m_auth.state());
    if (busy && !m_cover->isVisibleTo(m_card)) {
        // The requests sent from now on are the ones "Cancel" stops. (An operation
        // started elsewhere, before this screen, is not stopped from here.)
        const std::shared_ptr<RequestsInFlight>& requests = m_context.holders().settings().inFlight;
        m_busySince = requests ? requests->mark() : 0;
        m_offerStop.start();
    } else if (!busy) {
        m_offerStop.stop();
        m_stopWaiting->hide();
    }
    m_cover->setVisible(busy);
}
