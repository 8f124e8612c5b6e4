/*
 * Draws a 270 degree arc whose start angle follows an endless animation from 0 to 360. Each new
 * value requests a repaint, and the show and hide events start and stop the animation.
 */
#include "ui/widgets/support/circular_progress.h"

#include <QPainter>
#include <QVariantAnimation>

CircularProgress::CircularProgress(int diameter, int strokeWidth, QColor color, QWidget* parent)
    : QWidget(parent)
    , m_stroke(strokeWidth)
    , m_color(color)
    , m_turn(new QVariantAnimation(this))
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_turn->setStartValue(0);
    m_turn->setEndValue(360);
    m_turn->setDuration(1200);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void CircularProgress::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_color, m_stroke, Qt::SolidLine, Qt::RoundCap));
    // Half the pen's width falls outside the path: a stroke of 4 gives an inset of 3, which keeps
    // the arc within the widget.
    const qreal inset = m_stroke / 2.0 + 1;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const int angle = m_turn->currentValue().toInt();
    // drawArc() counts sixteenths of a degree counter-clockwise, so the minus sign makes the arc
    // turn clockwise.
    p.drawArc(box, -angle * 16, 270 * 16);
}

void CircularProgress::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_turn->start();
}

void CircularProgress::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_turn->stop();
}
