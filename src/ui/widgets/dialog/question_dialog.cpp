#include "ui/widgets/dialog/question_dialog.h"

#include "app/theme.h"
#include "ui/widgets/support/accessible_role.h"
#include "ui/widgets/support/material_icons.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

QuestionDialog::QuestionDialog(QWidget* window, Options options)
    : QWidget(window)
    , m_options(std::move(options))
    , m_panel(new QFrame(this))
    , m_slide(new QPropertyAnimation(m_panel, "pos", this))
{
    setObjectName(QStringLiteral("questionDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_panel->setObjectName(QStringLiteral("questionPanel"));
    m_panel->setFixedWidth(m_options.width);
    m_panel->setStyleSheet(QStringLiteral("#questionPanel { background: %1; border-radius: %2px; }")
                               .arg(Theme::color::css(Theme::color::dialog))
                               .arg(Theme::radius::dialog));
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(Theme::space::dialogPadding, Theme::space::dialogPadding, Theme::space::dialogPadding,
        Theme::space::dialogPadding);
    column->setSpacing(Theme::space::medium);

    auto* badge = new QLabel(QString(QChar(MaterialIcon::helpOutline)), m_panel);
    badge->setFont(materialIconFont(badgeSize * 2 / 3));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(badgeSize, badgeSize);
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: %3px;")
                             .arg(Theme::color::css(Theme::color::dialogBadge), Theme::color::css(Theme::color::white))
                             .arg(badgeSize / 2));
    column->addWidget(badge, 0, Qt::AlignHCenter);

    m_body = new QVBoxLayout;
    m_body->setSpacing(Theme::space::medium);
    column->addLayout(m_body);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Theme::space::medium);
    m_cancel = new QPushButton(m_options.cancelText, m_panel);
    m_cancel->setObjectName(QStringLiteral("dialogCancel"));
    m_ok = new QPushButton(m_options.okText, m_panel);
    m_ok->setObjectName(QStringLiteral("dialogOk"));
    for (QPushButton* button : {m_cancel, m_ok}) {
        button->setMinimumHeight(40);
        buttons->addWidget(button, 1);
    }
    m_cancel->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border-radius: %3px; }")
            .arg(Theme::color::css(Theme::color::buttonDelete), Theme::color::css(Theme::color::white))
            .arg(Theme::radius::button));
    m_ok->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: %3px; }")
                            .arg(Theme::color::css(Theme::color::buttonConfirm), Theme::color::css(Theme::color::white))
                            .arg(Theme::radius::button));
    column->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, [this] { closeThen(&QuestionDialog::accepted); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { closeThen(&QuestionDialog::rejected); });
    window->installEventFilter(this);
    // Screen readers meet it as a dialog; the caller names it after its question.
    setAccessibleRole(this, QAccessible::Dialog);
}

void QuestionDialog::open()
{
    setGeometry(parentWidget()->rect());
    show();
    raise();
    m_panel->adjustSize();
    place();
    const QPoint end = m_panel->pos();
    m_slide->setStartValue(QPoint(end.x(), -m_panel->height()));
    m_slide->setEndValue(end);
    m_slide->setDuration(slideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    m_slide->start();
    // The keyboard starts inside the question, not on the screen behind the barrier.
    for (QWidget* w = m_panel->nextInFocusChain(); w && w != m_panel; w = w->nextInFocusChain())
        if (m_panel->isAncestorOf(w) && w->isVisibleTo(m_panel) && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::PopupFocusReason);
            break;
        }
}

void QuestionDialog::place()
{
    m_panel->move((width() - m_panel->width()) / 2, std::max(0, (height() - m_panel->height()) / 2));
}

void QuestionDialog::closeThen(void (QuestionDialog::*signal)())
{
    hide();
    Q_EMIT(this->*signal)();
    close();
}

void QuestionDialog::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Theme::color::of(Theme::color::dialogBarrier));
}

void QuestionDialog::mousePressEvent(QMouseEvent* event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        closeThen(&QuestionDialog::dismissed);
}

bool QuestionDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        setGeometry(parentWidget()->rect());
        if (m_slide->state() != QAbstractAnimation::Running)
            place();
    }
    return QWidget::eventFilter(watched, event);
}
