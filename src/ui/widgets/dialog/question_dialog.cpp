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
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// A scroll area that asks for the whole height of its content at its width, so the
// panel is sized from the content and only a window too low for it makes it scroll.
// (Qt's own asks for at most 24 lines of text.)
class WholeContentScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override
    {
        const QWidget* content = widget();
        if (!content)
            return QScrollArea::sizeHint();
        const int w = width();
        const int h = content->hasHeightForWidth() ? content->heightForWidth(w) : content->sizeHint().height();
        return {w, h};
    }
};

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

    // Everything above the answers, in a scroll area that takes no look of its own.
    m_scroll = new WholeContentScrollArea(m_panel);
    m_scroll->setObjectName(QStringLiteral("questionScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);  // Tab goes to the fields, and the area follows
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_scroll->setFixedWidth(m_options.width - 2 * Theme::space::dialogPadding);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("questionContent"));
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(Theme::space::medium);

    auto* badge = new QLabel(QString(QChar(MaterialIcon::helpOutline)), content);
    badge->setObjectName(QStringLiteral("questionBadge"));
    badge->setFont(materialIconFont(Theme::size::questionBadge * 2 / 3));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(Theme::size::questionBadge, Theme::size::questionBadge);
    rows->addWidget(badge, 0, Qt::AlignHCenter);

    if (!m_options.title.isEmpty()) {
        m_title = centredLabel(m_options.title, QStringLiteral("questionTitle"), content);
        rows->addWidget(m_title);
        setAccessibleName(m_options.title);
    }
    if (!m_options.description.isEmpty()) {
        m_description = centredLabel(m_options.description, QStringLiteral("questionDescription"), content);
        rows->addWidget(m_description);
        setAccessibleDescription(m_options.description);
    }

    m_body = new QVBoxLayout;
    m_body->setSpacing(Theme::space::medium);
    rows->addLayout(m_body);
    if (m_options.confirm)
        rows->addSpacing(Theme::space::small);
    m_scroll->setWidget(content);
    content->setAutoFillBackground(false);  // setWidget turned it on: the panel's fill shows
    column->addWidget(m_scroll);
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
    content->installEventFilter(this);
}

void QuestionDialog::keepInView(QWidget* child)
{
    m_keptInView = child;
    if (child)
        m_scroll->ensureWidgetVisible(child, 0, 0);
}

void QuestionDialog::fitPanel()
{
    m_panel->adjustSize();
    const int room = height() - 2 * Theme::space::medium;
    if (room > 0 && m_panel->height() > room)
        m_panel->resize(m_panel->width(), room);
    if (m_keptInView)
        m_scroll->ensureWidgetVisible(m_keptInView, 0, 0);
}

void QuestionDialog::open()
{
    setGeometry(parentWidget()->rect());
    show();
    raise();
    fitPanel();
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
    // A panel taller than the window is pinned to the top: 700 in 600 gives -50, raised to 0, so
    // its upper part stays in view.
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

// Hiding first gives the focus back before the receivers run, so one that opens another overlay
// finds it outside this dialog. The signal goes out before close(), which starts the deletion.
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
    // A confirmation has to be answered: a click beside its panel does nothing. Other questions
    // report it as dismissed, which receivers can tell from rejected.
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
        fitPanel();
        if (m_slide->state() != QAbstractAnimation::Running)
            place();
    }
    // The content's rows changed: the scroll area asks for their new height.
    if (watched == m_scroll->widget() && event->type() == QEvent::LayoutRequest)
        m_scroll->updateGeometry();
    // The panel's layout has taken the new size hints by the time the request gets here.
    if (watched == m_panel && event->type() == QEvent::LayoutRequest && isVisible()) {
        fitPanel();
        if (m_slide->state() != QAbstractAnimation::Running)
            m_panel->move(keptPos());
        else
            m_slide->setEndValue(centredPos());
    }
    return ModalOverlay::eventFilter(watched, event);
}
