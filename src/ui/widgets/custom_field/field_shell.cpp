/*
 * Builds the box that field widgets put their editors into and keeps its look in step with a form
 * control. A derived constructor makes its editor and hands it to setEditor, which shows the first
 * value. After that a status or focus change ends in refreshLook, which sets the message, the
 * outline and the screen-reader description together, while a value change goes to the derived
 * showValue.
 */
#include "ui/widgets/custom_field/field_shell.h"

#include "core/form/form_group.h"
#include "core/form/validation_messages.h"
#include "ui/widgets/support/material_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

InputDecoration inputDecoration(const QString& label, std::optional<char16_t> icon)
{
    return InputDecoration{label, icon};
}

void FieldFrame::setLook(bool focused, bool error)
{
    if (focused == m_focused && error == m_error)
        return;
    m_focused = focused;
    m_error = error;
    update();
}

void FieldFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal width = m_focused ? 2.0 : 1.5;
    const qreal radius = m_focused ? 10.0 : 8.0;
    const QColor color = QColor::fromRgba(m_error ? InputDecoration::errorColor
            : m_focused                           ? InputDecoration::focusBorder
                                                  : InputDecoration::idleBorder);
    p.setPen(QPen(color, width));
    p.setBrush(Qt::NoBrush);
    // The pen is centred on its path, so the path moves in by half the width: 1 px for the 2 px
    // outline, 0.75 px for the 1.5 px one. Otherwise the outer half would be cut off at the
    // widget's edge.
    const qreal inset = width / 2;
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
}

FieldShell::FieldShell(FormGroup& form, const FieldBinding& binding, QWidget* parent)
    : QWidget(parent)
    , m_control(form.control(binding.controlName))
    , m_title(binding.label)
{
    Q_ASSERT_X(m_control, "FieldShell", "the form has no control of this name");
    const InputDecoration decoration = inputDecoration(binding.label, binding.icon);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(Theme::space::tiny);

    m_frame = new FieldFrame(this);
    m_frame->setMinimumHeight(Theme::size::fieldBox);
    auto* box = new QVBoxLayout(m_frame);
    box->setContentsMargins(Theme::space::medium, Theme::space::compact, Theme::space::medium, Theme::space::compact);
    box->setSpacing(0);
    auto* label = new QLabel(decoration.label, m_frame);
    label->setObjectName(QStringLiteral("fieldLabel"));
    box->addWidget(label);
    m_row = new QHBoxLayout;
    m_row->setSpacing(Theme::space::small);
    if (decoration.icon)
        m_row->addWidget(new IconLabel(
            *decoration.icon, InputDecoration::iconSize, QColor::fromRgba(InputDecoration::iconColor), m_frame));
    box->addLayout(m_row);
    outer->addWidget(m_frame);

    m_message = new QLabel(this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setObjectName(QStringLiteral("fieldMessage"));
    m_message->setWordWrap(true);
    m_message->hide();
    outer->addWidget(m_message);

    connect(m_control, &FormControl::statusChanged, this, &FieldShell::refreshLook);
    connect(m_control, &FormControl::valueChanged, this, [this] { showValue(); });
}

QString FieldShell::message() const
{
    // The pointer is guarded: once the control is destroyed there is simply no message.
    return m_control ? validationMessage(*m_control, m_title) : QString();
}

void FieldShell::setEditor(QWidget* editor)
{
    m_editor = editor;
    editor->installEventFilter(this);
    Theme::style::setRole(*editor, Theme::style::Role::fieldEditor);
    m_row->addWidget(editor, 1);
    setFocusProxy(editor);
    // The label above the box is a separate widget: the editor carries it as its name,
    // without the star that marks a field that may stay empty (a screen reader would
    // read "Password star"); what the star means goes into the description instead.
    QString spoken = m_title.trimmed();
    // "Password *" becomes "Password " here and "Password" after the last trim.
    if (spoken.endsWith(QLatin1Char('*'))) {
        spoken.chop(1);
        m_starNote = tr("Leave it blank if you don't want to change");
    }
    editor->setAccessibleName(spoken.trimmed());
    // Runs inside the derived constructor, where the virtual call already reaches that class's
    // override; its editor pointer must be set before setEditor is called.
    showValue();
    refreshLook();
}

void FieldShell::addTrailing(QWidget* widget)
{
    m_row->addWidget(widget);
}

bool FieldShell::eventFilter(QObject* watched, QEvent* event)
{
    // Qt moves the focus before it sends these events, so hasFocus() in refreshLook gives the new
    // state.
    if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        refreshLook();
    return QWidget::eventFilter(watched, event);
}

void FieldShell::reserveMessageLine()
{
    m_messageLineReserved = true;
    // A style sheet may change the font; polishing first makes the measured line the one that will
    // be drawn.
    m_message->ensurePolished();
    m_message->setMinimumHeight(m_message->fontMetrics().height());
    refreshLook();
}

void FieldShell::refreshLook()
{
    const QString text = message();
    m_message->setText(text);
    // A reserved line stays visible while empty, since a hidden label would give up its height in
    // the layout.
    m_message->setVisible(m_messageLineReserved || !text.isEmpty());
    // A red outline says nothing to a screen reader: the message describes the editor.
    if (m_editor)
        m_editor->setAccessibleDescription(text.isEmpty() ? m_starNote : text);
    m_frame->setLook(m_editor && m_editor->hasFocus(), !text.isEmpty());
}
