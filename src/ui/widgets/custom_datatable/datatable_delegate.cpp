/*
 * Paints button cells and finds the button under the mouse without any widget behind them.
 * Painting, tooltips and clicks each ask the column's renderer for the buttons again and lay them
 * out by the same call and form, so what is hit is what was drawn. A press is remembered as a cell
 * and a button number; the release is a click only if it meets both again, and the action then
 * runs from the event queue. Cells without a renderer go to QStyledItemDelegate.
 */
#include "ui/widgets/custom_datatable/datatable_delegate.h"

#include "ui/widgets/custom_datatable/datatable_model.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QToolTip>

// Both models are kept by reference and must outlive the delegate. The parent matters too:
// editorEvent repaints through it, and only when it is an item view.
DatatableDelegate::DatatableDelegate(const DatatableModel& rows, const QSortFilterProxyModel& shown, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_rows(rows)
    , m_shown(shown)
{
}

// Doubles as the test for a button cell: null sends the callers to the plain behaviour. The column
// number is taken as the same in both models; only rows are mapped.
const DatatableColumn* DatatableDelegate::rendered(const QModelIndex& shownIndex) const
{
    if (!shownIndex.isValid() || shownIndex.column() >= m_rows.columns().size())
        return nullptr;
    const DatatableColumn& column = m_rows.columns()[shownIndex.column()];
    return column.renderer ? &column : nullptr;
}

// The renderer gets the position as shown but the cells of the source row. With the first two held
// rows filtered out, shown row 0 maps to source row 2: rowPosition is 0 and the row is the one
// held at 2.
QList<DatatableButton> DatatableDelegate::buttonsAt(const QModelIndex& shownIndex) const
{
    const DatatableColumn* column = rendered(shownIndex);
    if (!column)
        return {};
    const QModelIndex source = m_shown.mapToSource(shownIndex);
    if (!source.isValid())
        return {};
    return column->renderer(DatatableCellContext{shownIndex.row(), m_rows.rowAt(source.row())});
}

QList<QRect> DatatableDelegate::buttonRects(
    const QModelIndex& shownIndex, const QRect& cell, const QFontMetrics& metrics) const
{
    return DatatableButton::layout(buttonsAt(shownIndex), cell, metrics, m_form);
}

void DatatableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!rendered(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // With the text gone, the style still draws the cell's background and selection, and the
    // buttons go on top.
    cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    const QList<DatatableButton> buttons = buttonsAt(index);
    const QList<QRect> rects = DatatableButton::layout(buttons, option.rect, option.fontMetrics, m_form);
    // Hover is read from the pointer at paint time: the view repaints a cell as the
    // pointer enters and leaves it.
    const auto* view = qobject_cast<const QAbstractItemView*>(widget);
    // Without a view there is no viewport to map to, and (-1, -1) stands for a pointer outside the
    // cells.
    const QPoint pointer = view ? view->viewport()->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
    painter->save();
    painter->setFont(option.font);
    // Buttons wider than their column are cut at the cell's edge and do not spill into the next
    // one.
    painter->setClipRect(option.rect);
    for (int i = 0; i < buttons.size(); ++i) {
        const bool hovered = (option.state & QStyle::State_MouseOver) && rects[i].contains(pointer);
        const bool pressed = m_pressIndex == index && m_pressButton == i;
        buttons[i].paint(*painter, rects[i], hovered, pressed, m_form);
    }
    painter->restore();
}

// The first button whose rectangle holds the point, or -1 when it falls beside them all; `pos` is
// in the same coordinates as option.rect.
int DatatableDelegate::buttonUnder(
    const QModelIndex& index, const QStyleOptionViewItem& option, const QPoint& pos) const
{
    const QList<QRect> rects = buttonRects(index, option.rect, option.fontMetrics);
    for (int i = 0; i < rects.size(); ++i)
        if (rects[i].contains(pos))
            return i;
    return -1;
}

bool DatatableDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!rendered(index) || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // A labelled button says what it does itself; a compact one says it on hover.
    const int under = buttonUnder(index, option, event->pos());
    const QList<DatatableButton> buttons = buttonsAt(index);
    if (m_form != ButtonForm::Compact || under < 0 || under >= buttons.size()) {
        QToolTip::hideText();
        return true;
    }
    // Given this rectangle, the tooltip goes away as soon as the pointer leaves the button.
    const QRect rect = buttonRects(index, option.rect, option.fontMetrics).value(under);
    QToolTip::showText(event->globalPos(), buttons[under].spokenName(), view->viewport(), rect);
    return true;
}

bool DatatableDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!rendered(index))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto* view = qobject_cast<QAbstractItemView*>(parent());
    const auto repaint = [view] {
        if (view)
            view->viewport()->update();
    };

    switch (event->type()) {
    // In a quick pair of clicks Qt sends the second press as a double click; taking it as a press
    // makes both clicks count.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // A press beside the buttons is stored with -1, which no release can match. The index is
        // persistent, so it follows its row when others are inserted or removed.
        m_pressIndex = index;
        m_pressButton = buttonUnder(index, option, mouse->position().toPoint());
        repaint();
        return m_pressButton >= 0;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int under = buttonUnder(index, option, mouse->position().toPoint());
        const bool clicked
            = mouse->button() == Qt::LeftButton && m_pressIndex == index && under >= 0 && under == m_pressButton;
        // Rendered before the press is forgotten. This is a second call of the renderer after
        // buttonUnder, hence the size check below before `under` is used.
        const QList<DatatableButton> buttons = clicked ? buttonsAt(index) : QList<DatatableButton>();
        m_pressIndex = QPersistentModelIndex();
        m_pressButton = -1;
        repaint();
        if (!clicked || under >= buttons.size())
            return false;
        // The queued call owns a copy, since the list ends with this function. If the object it is
        // queued on is destroyed first, the action does not run.
        const DatatableButton button = buttons[under];
        if (!button.isEnabled())
            return true;
        // Run the action once the view has finished with this event: it may remove
        // this very row or leave the screen.
        QMetaObject::invokeMethod(
            view ? static_cast<QObject*>(view) : this, [button] { button.press(); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
}
