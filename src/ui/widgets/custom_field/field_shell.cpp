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
    if (focused == focused_ && error == error_) return;
    focused_ = focused;
    error_ = error;
    update();
}

void FieldFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal width = focused_ ? 2.0 : 1.5;
    const qreal radius = focused_ ? 10.0 : 8.0;
    const QColor color = QColor::fromRgba(error_ ? InputDecoration::errorColor : focused_ ? InputDecoration::focusBorder : InputDecoration::idleBorder);
    p.setPen(QPen(color, width));
    p.setBrush(Qt::NoBrush);
    const qreal inset = width / 2;
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
}

FieldShell::FieldShell(FormGroup& form, const FieldBinding& binding, QWidget* parent)
    : QWidget(parent), control_(form.control(binding.controlName)), title_(binding.label)
{
    Q_ASSERT_X(control_, "FieldShell", "the form has no control of this name");
    const InputDecoration decoration = inputDecoration(binding.label, binding.icon);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);

    frame_ = new FieldFrame(this);
    frame_->setMinimumHeight(56);
    auto* box = new QVBoxLayout(frame_);
    box->setContentsMargins(12, 6, 12, 6);
    box->setSpacing(0);
    auto* label = new QLabel(decoration.label, frame_);
    label->setObjectName(QStringLiteral("fieldLabel"));
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent;").arg(QColor::fromRgba(InputDecoration::labelColor).name()));
    box->addWidget(label);
    row_ = new QHBoxLayout;
    row_->setSpacing(8);
    if (decoration.icon) row_->addWidget(new IconLabel(*decoration.icon, InputDecoration::iconSize, QColor::fromRgba(InputDecoration::iconColor), frame_));
    box->addLayout(row_);
    outer->addWidget(frame_);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("fieldMessage"));
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(QColor::fromRgba(InputDecoration::errorColor).name()));
    message_->hide();
    outer->addWidget(message_);

    connect(control_, &FormControl::statusChanged, this, &FieldShell::refreshLook);
    connect(control_, &FormControl::valueChanged, this, [this] { showValue(); });
}

QString FieldShell::message() const
{
    return control_ ? validationMessage(*control_, title_) : QString();
}

void FieldShell::setEditor(QWidget* editor)
{
    editor_ = editor;
    editor->installEventFilter(this);
    editor->setStyleSheet(editor->styleSheet() +
                          QStringLiteral("color: %1; background: transparent; border: none; font-size: 15px;").arg(QColor::fromRgba(InputDecoration::textColor).name()));
    row_->addWidget(editor, 1);
    setFocusProxy(editor);
    showValue();
    refreshLook();
}

void FieldShell::addTrailing(QWidget* widget)
{
    row_->addWidget(widget);
}

bool FieldShell::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) refreshLook();
    return QWidget::eventFilter(watched, event);
}

void FieldShell::refreshLook()
{
    const QString text = message();
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
    frame_->setLook(editor_ && editor_->hasFocus(), !text.isEmpty());
}
