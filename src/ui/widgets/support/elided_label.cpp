/*
 * Breaks text into a limited number of lines, cuts the last one with an ellipsis and shows the
 * result in a QLabel. elidedLines() serves both the height calculation and the text shown, so the
 * two agree at the same width. The full text is kept apart, and elide() derives the label's text,
 * the cut flag and the tooltip from it again whenever the text, size or font changes.
 */
#include "ui/widgets/support/elided_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

ElidedText elidedLines(const QString& text, const QFont& font, int width, int maxLines)
{
    ElidedText out;
    QStringList& lines = out.lines;
    if (text.isEmpty() || maxLines < 1)
        return out;
    // Callers subtract margins, so a narrow label can ask for zero or less.
    width = std::max(1, width);
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With maxLines at 2 and one line stored, 1 + 1 == 2 makes this the last line.
        const bool last = lines.size() + 1 == maxLines;
        if (last) {
            // The rest of the text on the last line, cut to fit with an ellipsis.
            const QString rest = text.mid(line.textStart()).simplified();
            lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
            // elidedText() returns a string that fits unchanged, so a difference means text was
            // cut.
            out.cut = lines.constLast() != rest;
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return out;
}

QString plainToolTip(const QString& text)
{
    // Converting an empty string would give paragraph tags, which no longer count as an empty
    // tooltip.
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(parent)
    , m_maxLines(std::max(1, maxLines))
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);  // the lines are broken here, before the label sees them
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text)
{
    m_fullText = text;
    setAccessibleName(text);
    elide();
    // The size hints are computed from the full text, so the layout has to ask for them again.
    updateGeometry();
}

int ElidedLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // An empty text yields no lines; counting at least one keeps the label a line high.
    const int lines = std::max<qsizetype>(
        1, elidedLines(m_fullText, font(), width - m.left() - m.right() - 2 * margin(), m_maxLines).lines.size());
    return lines * fontMetrics().lineSpacing() + m.top() + m.bottom() + 2 * margin();
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    const int width = fontMetrics().horizontalAdvance(m_fullText) + m.left() + m.right() + 2 * margin();
    return {width, heightForWidth(width)};
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Room for the ellipsis alone, so a layout may shrink the label far below its text.
    const QMargins m = contentsMargins();
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) + m.left() + m.right() + 2 * margin(),
        fontMetrics().lineSpacing() + m.top() + m.bottom() + 2 * margin()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        elide();
        updateGeometry();
    }
}

void ElidedLabel::elide()
{
    const ElidedText shown = elidedLines(m_fullText, font(), contentsRect().width() - 2 * margin(), m_maxLines);
    const QString joined = shown.lines.join(QLatin1Char('\n'));
    // Spares the label an update when a resize leaves the line breaks as they were.
    if (joined != text())
        QLabel::setText(joined);
    m_elided = shown.cut;
    setToolTip(m_elided ? plainToolTip(m_fullText) : QString());
}
