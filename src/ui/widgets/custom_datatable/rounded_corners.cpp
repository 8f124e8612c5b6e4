/*
 * Fills the area between its rectangle and a rounded outline, then draws the outline. The inside
 * is left unpainted, so the widget beneath shows through. It neither resizes nor raises itself;
 * its user must keep it on top and fitting.
 */
#include "ui/widgets/custom_datatable/rounded_corners.h"

#include <QPainter>
#include <QPainterPath>

RoundedCorners::RoundedCorners(int radius, QColor outline, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_outline(outline)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void RoundedCorners::paintEvent(QPaintEvent*)
{
    // A clipped child would draw square corners; covering them is cheap and keeps the
    // edge anti-aliased, which a widget mask cannot.
    const QWidget* behind
        = parentWidget() && parentWidget()->parentWidget() ? parentWidget()->parentWidget() : parentWidget();
    const QColor background = behind ? behind->palette().color(QPalette::Window) : palette().color(QPalette::Window);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A one-pixel line is centred on its path, so half a pixel is taken off each side: a width of
    // 100 gives a path from 0.5 to 99.5.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath rounded;
    rounded.addRoundedRect(bounds, m_radius, m_radius);
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    painter.fillPath(outside.subtracted(rounded), background);
    painter.setPen(QPen(m_outline, 1));
    painter.drawPath(rounded);
}
