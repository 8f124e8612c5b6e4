/*
 * Describes a row button as a plain value and draws it straight onto a painter, with no widget
 * behind it. Sizing, placing and painting all take the same ButtonForm, and a caller must pass one
 * form to all three, or the drawn content will not match its rectangle. The pressed and hovered
 * states come from the caller, and the stored action runs only through press().
 */
#include "ui/widgets/custom_datatable/datatable_button.h"

#include "ui/theme/theme.h"
#include "ui/widgets/support/material_icons.h"

#include <QCoreApplication>

#include <QPainter>
#include <QPainterPath>

DatatableButton::DatatableButton(std::function<void()> onPressed, QString label, ButtonType type, char16_t icon)
    : m_onPressed(std::move(onPressed))
    , m_label(std::move(label))
    , m_type(type)
    , m_icon(icon)
{
}

QString DatatableButton::spokenName() const
{
    return isEnabled() ? m_label : QCoreApplication::translate("DatatableButton", "%1 (unavailable)").arg(m_label);
}

QColor DatatableButton::fillColor() const
{
    switch (m_type) {
    case ButtonType::DETAIL:
        return Theme::color::of(Theme::color::buttonDetail);
    case ButtonType::EDIT:
        return Theme::color::of(Theme::color::buttonEdit);
    case ButtonType::DELETE:
        return Theme::color::of(Theme::color::buttonDelete);
    }
    return Theme::color::of(Theme::color::buttonEdit);
}

void DatatableButton::press() const
{
    // Calling an empty std::function throws, so a button without an action does nothing here.
    if (m_onPressed)
        m_onPressed();
}

int DatatableButton::width(const QFontMetrics& metrics, ButtonForm form) const
{
    return drawnCompact(form) ? height : metrics.horizontalAdvance(m_label) + 2 * padding;
}

// Places buttons left to right with a margin on both sides of each, so neighbours stand two
// margins apart: widths 40 and 60 with margin m start at m and 3m + 40. Nothing is clipped to the
// cell's width, which lets columnMinimum() measure with a zero-width cell.
QList<QRect> DatatableButton::layout(
    const QList<DatatableButton>& buttons, const QRect& cell, const QFontMetrics& metrics, ButtonForm form)
{
    QList<QRect> rects;
    int x = cell.left();
    const int h = std::min(height, cell.height());
    const int y = cell.top() + (cell.height() - h) / 2;
    for (const DatatableButton& button : buttons) {
        x += margin;
        const int w = button.width(metrics, form);
        rects.append(QRect(x, y, w, h));
        x += w + margin;
    }
    return rects;
}

void DatatableButton::paint(QPainter& painter, const QRect& rect, bool hovered, bool pressed, ButtonForm form) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = fillColor();
    QColor text = Theme::color::of(Theme::color::white);
    // Disabled wins over pressed, and pressed over hovered.
    if (!isEnabled()) {
        fill = Theme::color::of(Theme::color::tableButtonDisabled);
        text = Theme::color::of(Theme::color::buttonTextDisabled);
    } else if (pressed) {
        fill = fill.darker(115);
    } else if (hovered) {
        fill = fill.lighter(115);
    }
    const QRectF body = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isEnabled()) {
        // The raised look: a soft shadow under the fill.
        QPainterPath shadow;
        // The body ends half a pixel inside rect, so moved down by 1.5 the shadow reaches one
        // pixel below it.
        shadow.addRoundedRect(body.translated(0, 1.5), Theme::radius::small, Theme::radius::small);
        painter.fillPath(shadow, Theme::color::of(Theme::color::shadow));
    }
    QPainterPath path;
    path.addRoundedRect(body, Theme::radius::small, Theme::radius::small);
    painter.fillPath(path, fill);
    painter.setPen(text);
    if (drawnCompact(form)) {
        painter.setFont(materialIconFont(iconSize));
        painter.drawText(rect, Qt::AlignCenter, QString(QChar(m_icon)));
    } else {
        // Draws in the painter's current font; the label fits only if layout() was given that
        // font's metrics.
        painter.drawText(rect, Qt::AlignCenter, m_label);
    }
    painter.restore();
}
