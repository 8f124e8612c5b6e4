#include "ui/widgets/support/circular_progress.h"

#include <QPainter>
#include <QVariantAnimation>

CircularProgress::CircularProgress(int diameter, int strokeWidth, QColor color, QWidget* parent)
    : QWidget(parent), stroke_(strokeWidth), color_(color), turn_(new QVariantAnimation(this))
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    turn_->setStartValue(0);
    turn_->setEndValue(360);
    turn_->setDuration(1200);
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void CircularProgress::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color_, stroke_, Qt::SolidLine, Qt::RoundCap));
    const qreal inset = stroke_ / 2.0 + 1;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const int angle = turn_->currentValue().toInt();
    p.drawArc(box, -angle * 16, 270 * 16);
}

void CircularProgress::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    turn_->start();
}

void CircularProgress::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    turn_->stop();
}
