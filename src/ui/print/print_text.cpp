/*
 * Measures and draws text in millimetres by converting through Paper and taking the font metrics
 * from the painter's own device. Text meant for one page must therefore use the same Paper and
 * painter for its font, its measuring and its drawing.
 */
#include "print_text.h"

#include "print_document.h"

#include <QFontMetricsF>
#include <QPainter>

QFont PrintText::font(const Paper& paper, double lineMm, bool bold)
{
    QFont font;
    // A line of 4.2 mm at 300 dots per inch gives 4.2 * 0.78 * 11.81 = 38.7, cut to 38 pixels. The
    // minimum of 1 is there because Qt refuses a pixel size of 0.
    font.setPixelSize(std::max(1, int(paper.units(lineMm * 0.78))));
    font.setBold(bold);
    return font;
}

QString PrintText::elided(
    const QPainter& painter, const QFont& font, const QString& text, double widthMm, const Paper& paper)
{
    const QFontMetricsF metrics(font, painter.device());
    return metrics.elidedText(text, Qt::ElideRight, paper.units(widthMm));
}

QStringList PrintText::wrapped(
    const QPainter& painter, const QFont& font, const QString& text, double widthMm, const Paper& paper)
{
    const QFontMetricsF metrics(font, painter.device());
    const double width = paper.units(widthMm);
    QStringList lines;
    QString line;
    // Runs of white space, line breaks included, count as one space; blank text yields no lines at
    // all.
    for (const QString& word : text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (metrics.horizontalAdvance(candidate) <= width) {
            line = candidate;
            continue;
        }
        // The line is empty when the very first word is too wide, and no blank line may be put
        // before it.
        if (!line.isEmpty())
            lines << line;
        line = metrics.horizontalAdvance(word) <= width ? word : metrics.elidedText(word, Qt::ElideRight, width);
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// Changes the painter's font and pen and leaves them changed. The box's width limits the text; its
// height only centres it.
void PrintText::drawLine(QPainter& painter, const QRectF& boxMm, const QString& text, const QFont& font,
    const Paper& paper, Qt::Alignment alignment)
{
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(paper.rect(boxMm), int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine,
        elided(painter, font, text, boxMm.width(), paper));
}
