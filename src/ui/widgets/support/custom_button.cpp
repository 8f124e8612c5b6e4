/*
 * Paints a flat button in two colours and runs a callback on each click. The centred child lets
 * mouse events through, so hover and press land on the button; the enter and leave handlers set
 * the flag that paintEvent() reads.
 */
#include "ui/widgets/support/custom_button.h"

#include <QHBoxLayout>
#include <QPainter>

CustomButton::CustomButton(
    std::function<void()> onPressed, QColor hoverColor, QWidget* child, QColor backgroundColor, QWidget* parent)
    : QAbstractButton(parent)
    , m_child(child)
    , m_hoverColor(hoverColor)
    , m_backgroundColor(backgroundColor)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child, 0, Qt::AlignCenter);
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] {
        // Calling an empty std::function would throw, so a button without an action does nothing.
        if (onPressed)
            onPressed();
    });
}

QSize CustomButton::sizeHint() const
{
    // expandedTo() takes the larger value in each direction: a child of 24 x 60 gives 55 x 60.
    return m_child->sizeHint().expandedTo(QSize(55, 40));
}

void CustomButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_backgroundColor);
    if (m_hovered || isDown())
        painter.fillRect(rect(), m_hoverColor);
}

void CustomButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CustomButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
