#include "ui/widgets/dialog/question_dialog.h"

#include "ui/theme/theme.h"
#include "ui/widgets/support/accessible_role.h"
#include "ui/widgets/support/material_icons.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLabel* centredLabel(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    // Questions carry names from the service ("Do you want to delete <name>?"): plain text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}
}  // namespace

QuestionDialog::QuestionDialog(QWidget* window, Options options)
    : ModalOverlay(window)
    , m_options(std::move(options))
    , m_panel(new QFrame(this))
    , m_slide(new QPropertyAnimation(m_panel, "pos", this))
{
    setObjectName(QStringLiteral("questionDialog"));
    // Screen readers meet it as a dialog, named after its question (the role is set
    // before the name: naming it makes its accessible interface).
    setAccessibleRole(this, QAccessible::Dialog);
    setAttribute(Qt::WA_DeleteOnClose);
    m_panel->setObjectName(QStringLiteral("questionPanel"));
    m_panel->setFixedWidth(m_options.width);
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(Theme::space::dialogPadding, Theme::space::dialogPadding, Theme::space::dialogPadding,
        Theme::space::dialogPadding);
    column->setSpacing(Theme::space::medium);

    auto* badge = new QLabel(QString(QChar(MaterialIcon::helpOutline)), m_panel);
    badge->setObjectName(QStringLiteral("questionBadge"));
    badge->setFont(materialIconFont(Theme::size::questionBadge * 2 / 3));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(Theme::size::questionBadge, Theme::size::questionBadge);
    column->addWidget(badge, 0, Qt::AlignHCenter);

    if (!m_options.title.isEmpty()) {
        m_title = centredLabel(m_options.title, QStringLiteral("questionTitle"), m_panel);
        column->addWidget(m_title);
        setAccessibleName(m_options.title);
    }
    if (!m_options.description.isEmpty()) {
        m_description = centredLabel(m_options.description, QStringLiteral("questionDescription"), m_panel);
        column->addWidget(m_description);
        setAccessibleDescription(m_options.description);
    }

    m_body = new QVBoxLayout;
    m_body->setSpacing(Theme::space::medium);
    column->addLayout(m_body);
    if (m_options.confirm)
        column->addSpacing(Theme::space::small);
    // Height the panel gets beyond what its rows ask for (wrapped text measured for
    // another width) goes here, above the buttons: the rows above stay in place.
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Theme::space::medium);
    m_cancel = new QPushButton(m_options.cancelText, m_panel);
    m_cancel->setObjectName(QStringLiteral("dialogCancel"));
    m_ok = new QPushButton(m_options.confirm ? tr("Yes") : m_options.okText, m_panel);
    m_ok->setObjectName(QStringLiteral("dialogOk"));
    for (QPushButton* button : {m_cancel, m_ok}) {
        button->setMinimumHeight(m_options.confirm ? Theme::adminShell::dialogButtonHeight : Theme::size::dialogButton);
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button, 1);
    }
    // A confirmation's "Cancel" is neutral: it only leaves things as they are.
    Theme::style::setRole(*m_cancel, m_options.confirm ? Theme::style::Role::neutral : Theme::style::Role::danger);
    Theme::style::setRole(*m_ok, Theme::style::Role::confirm);
    column->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (!m_options.acceptIf || m_options.acceptIf())
            closeThen(&QuestionDialog::accepted);
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] { closeThen(&QuestionDialog::rejected); });
    window->installEventFilter(this);
    // Content that grows or shrinks while open (a field's message) resizes the panel,
    // rather than squeezing its rows over one another.
    m_panel->installEventFilter(this);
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
    trapFocus();
}

QPoint QuestionDialog::centredPos() const
{
    return {(width() - m_panel->width()) / 2, std::max(0, (height() - m_panel->height()) / 2)};
}

QPoint QuestionDialog::keptPos() const
{
    // Content that grows (a field's message, a check's outcome) grows the panel
    // downwards: what lies above it stays under the pointer. Only a panel that would
    // run off the bottom moves up, as far as it must.
    const int room = height() - m_panel->height();
    return {(width() - m_panel->width()) / 2, std::clamp(m_panel->y(), 0, std::max(0, room))};
}

void QuestionDialog::place()
{
    m_panel->move(centredPos());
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
    if (!m_options.confirm && !m_panel->geometry().contains(event->position().toPoint()))
        closeThen(&QuestionDialog::dismissed);
}

void QuestionDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        closeThen(&QuestionDialog::rejected);
        return;
    }
    ModalOverlay::keyPressEvent(event);
}

bool QuestionDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        setGeometry(parentWidget()->rect());
        if (m_slide->state() != QAbstractAnimation::Running)
            place();
    }
    // The panel's layout has taken the new size hints by the time the request gets here.
    if (watched == m_panel && event->type() == QEvent::LayoutRequest && isVisible()) {
        m_panel->adjustSize();
        if (m_slide->state() != QAbstractAnimation::Running)
            m_panel->move(keptPos());
        else
            m_slide->setEndValue(centredPos());
    }
    return ModalOverlay::eventFilter(watched, event);
}
