/*
 * Puts a yes-or-no question over a window and turns a button click or Escape into one signal. The
 * constructor builds everything hidden, so a caller can connect to the signals before open() shows
 * the dialog and starts the slide. Both buttons and the key meet in answer(), which hides the
 * dialog, schedules its deletion and emits. Until then an event filter on the window keeps the
 * dialog as large as the window and the card in its middle.
 */
#include "ui/pages/admin/list/confirm_dialog.h"

#include "app/theme.h"
#include "core/helper/responsive.h"
#include "ui/widgets/support/accessible_role.h"
#include "ui/widgets/support/material_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell = Theme::adminShell;

namespace {
// Each arg() call fills the lowest placeholders still open, so the calls must stay in the order %1
// to %6. The hover colour is the fill made 15 percent brighter.
QString buttonStyle(QRgb fill)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %3px;"
                          " padding: 0 %4px; font-size: %5px; }"
                          "QPushButton:hover { background: %6; }")
        .arg(Theme::color::css(fill), Theme::color::css(Theme::color::white))
        .arg(Theme::radius::button)
        .arg(Theme::space::large)
        .arg(Theme::font::body)
        .arg(Theme::color::of(fill).lighter(115).name());
}
}  // namespace

// `window` must not be null: its rectangle, its events and its scale are all used here.
ConfirmDialog::ConfirmDialog(const QString& title, const QString& description, QWidget* window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("questionDialog"));
    setFocusPolicy(Qt::StrongFocus);
    // Takes the focus itself (Escape answers no): screen readers meet it as a dialog
    // named by its question.
    setAccessibleRole(this, QAccessible::Dialog);
    setAccessibleName(title);
    setAccessibleDescription(description);
    setGeometry(window->rect());
    // No layout holds the dialog, so it learns of the window's new size only through this filter.
    window->installEventFilter(this);

    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("questionCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    // The name selector keeps the background and the rounding on the card, away from the labels
    // and buttons inside it.
    m_card->setStyleSheet(QStringLiteral("#questionCard { background: %1; border-radius: %2px; }")
                              .arg(Theme::color::css(shell::dialogCard))
                              .arg(Theme::radius::card));
    // Set before adjustSize() below, which needs the width to work out how high the wrapped
    // description becomes.
    m_card->setFixedWidth(qRound(Responsive(window).scale(shell::dialogWidth)));

    auto* badge
        = new IconLabel(MaterialIcon::help, shell::dialogBadgeSize, Theme::color::of(shell::questionBadge), m_card);
    badge->setAlignment(Qt::AlignCenter);
    m_title = new QLabel(title, m_card);
    m_title->setObjectName(QStringLiteral("questionTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 600;").arg(Theme::font::heading));
    m_description = new QLabel(description, m_card);
    m_description->setObjectName(QStringLiteral("questionDescription"));
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    m_description->setStyleSheet(QStringLiteral("font-size: %1px;").arg(Theme::font::body));

    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_card);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setStyleSheet(buttonStyle(shell::cancelButton));
    m_yes = new QPushButton(QStringLiteral("Yes"), m_card);
    m_yes->setObjectName(QStringLiteral("yesButton"));
    m_yes->setStyleSheet(buttonStyle(Theme::color::buttonConfirm));
    for (QPushButton* button : {m_cancel, m_yes}) {
        button->setFixedHeight(shell::dialogButtonHeight);
        button->setCursor(Qt::PointingHandCursor);
    }
    connect(m_cancel, &QPushButton::clicked, this, [this] { answer(false); });
    connect(m_yes, &QPushButton::clicked, this, [this] { answer(true); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Theme::space::medium);
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_yes, 1);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(shell::dialogPadding, shell::dialogPadding, shell::dialogPadding, shell::dialogPadding);
    column->setSpacing(Theme::space::medium);
    column->addWidget(badge);
    column->addWidget(m_title);
    column->addWidget(m_description);
    column->addSpacing(Theme::space::small);
    column->addLayout(buttons);
    // Nothing else sizes the card, and cardHome() and the start of the slide both read its height.
    m_card->adjustSize();

    m_slide = new QPropertyAnimation(m_card, "pos", this);
    m_slide->setDuration(shell::dialogSlideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    // An explicit hide keeps the dialog from appearing together with its window; only open() shows
    // it.
    hide();
}

// Top left corner that centres the card: a 400 by 300 card in a 1000 by 700 dialog goes to (300,
// 200). In a dialog narrower than the card x turns negative, and both sides are cut equally.
QPoint ConfirmDialog::cardHome() const
{
    return {(width() - m_card->width()) / 2, (height() - m_card->height()) / 2};
}

void ConfirmDialog::open()
{
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
    // Starts just above the top edge in the final column: a card 300 high slides from y = -300
    // down to its home.
    m_slide->setStartValue(QPoint(cardHome().x(), -m_card->height()));
    m_slide->setEndValue(cardHome());
    m_slide->start();
}

void ConfirmDialog::answer(bool yes)
{
    // The dialog closes before the answer runs, whatever the answer does.
    hide();
    // Deletion waits for the event loop, so the signal below, and the button click that led here,
    // still run on a living object.
    deleteLater();
    if (yes)
        Q_EMIT confirmed();
    else
        Q_EMIT cancelled();
}

bool ConfirmDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        // During the slide the animation sets the position at every step and would overwrite a
        // move made here.
        if (m_slide->state() != QAbstractAnimation::Running)
            m_card->move(cardHome());
    }
    return QWidget::eventFilter(watched, event);
}

// Escape counts as Cancel. Other keys go to the base class, which lets them travel on to the
// parent.
void ConfirmDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        answer(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ConfirmDialog::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Theme::color::of(shell::dialogScrim));
}
