#pragma once

#include "ui/widgets/custom_datatable/datatable_column.h"

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

class DatatableModel;
class QSortFilterProxyModel;

// Draws the cells of columns with a renderer as their row buttons and turns clicks on
// them into presses. Only the cells being painted or clicked are rendered, so the
// cost follows the rows in view, not the rows held. The buttons are drawn in the form
// the table chose for its width; a compact button's label is its tooltip.
class DatatableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    DatatableDelegate(const DatatableModel& rows, const QSortFilterProxyModel& shown, QObject* parent = nullptr);

    // The buttons of a shown cell; empty for a column without a renderer.
    QList<DatatableButton> buttonsAt(const QModelIndex& shownIndex) const;
    QList<QRect> buttonRects(const QModelIndex& shownIndex, const QRect& cell, const QFontMetrics& metrics) const;

    ButtonForm buttonForm() const { return m_form; }
    void setButtonForm(ButtonForm form) { m_form = form; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

private:
    const DatatableColumn* rendered(const QModelIndex& shownIndex) const;
    int buttonUnder(const QModelIndex& index, const QStyleOptionViewItem& option, const QPoint& pos) const;

    const DatatableModel& m_rows;
    const QSortFilterProxyModel& m_shown;
    QPersistentModelIndex m_pressIndex;
    int m_pressButton = -1;
    ButtonForm m_form = ButtonForm::Labelled;
};
