/*
 * Supplies the mark for a lend that is late or due soon. A row's cell holds the mark as text, and
 * the column turns that text back into a mark to find its icon. What lendDueText() writes must
 * therefore stay readable by lendDueOfText(), or the word would appear without its picture.
 */
#include "ui/pages/user/lend/lend_due_column.h"

#include "ui/theme/theme.h"
#include "ui/widgets/custom_datatable/custom_datatable.h"
#include "ui/widgets/support/material_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace {

QIcon glyphIcon(char16_t glyph, QRgb color)
{
    const int size = CustomDatatable::iconSize;
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The pixmap is sized in device pixels but drawn in logical ones: at a ratio of 2, a 20 by 20
    // icon fills 40 by 40 pixels and stays sharp.
    QPixmap picture(QSize(size, size) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(materialIconFont(size));
    painter.setPen(QColor::fromRgba(color));
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(QChar(glyph)));
    painter.end();
    return QIcon(picture);
}

}  // namespace

QString lendDueField()
{
    return QStringLiteral("due");
}

QIcon lendDueIcon(LendDue due)
{
    // Drawn once each: the table asks for them at every paint of a marked cell.
    switch (due) {
    case LendDue::Late: {
        static const QIcon late = glyphIcon(MaterialIcon::error, Theme::color::lendLate);
        return late;
    }
    case LendDue::DueSoon: {
        static const QIcon soon = glyphIcon(MaterialIcon::schedule, Theme::color::lendDueSoon);
        return soon;
    }
    case LendDue::None:
        break;
    }
    return {};
}

DatatableColumn lendDueColumn(int width)
{
    return {.title = QStringLiteral("Due"),
        .field = lendDueField(),
        .type = ColumnType::Text,
        .width = width,
        .icon = [](const QVariant& cell) { return lendDueIcon(lendDueOfText(cell.toString())); }};
}

QVariant lendDueCell(const Lend& lend, QDate today)
{
    return lendDueText(lendDue(lend, today));
}
