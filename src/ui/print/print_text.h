#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QPainter;
struct Paper;

// Text on paper, sized in millimetres (a line of `lineMm` holds a font of about 0.8 of it).
namespace PrintText {
QFont font(const Paper& paper, double lineMm, bool bold = false);
// `text` cut with an ellipsis to `widthMm`, measured in `font` on the device of `painter`.
QString elided(const QPainter& painter, const QFont& font, const QString& text, double widthMm, const Paper& paper);
// `text` broken at spaces into lines no wider than `widthMm`; a word too long alone is elided.
QStringList wrapped(
    const QPainter& painter, const QFont& font, const QString& text, double widthMm, const Paper& paper);
// One line in the box (mm), elided to its width, in the given alignment.
void drawLine(QPainter& painter, const QRectF& boxMm, const QString& text, const QFont& font, const Paper& paper,
    Qt::Alignment alignment = Qt::AlignLeft);
}  // namespace PrintText
