/*
 * Gives assistive technology an account of a QTableView in which hidden columns do not count.
 * readShownColumnsOnly marks a view and installs a factory; when Qt next needs an interface for
 * that view, the factory answers with a table object, which makes cell objects on demand and keeps
 * their ids. Two numberings run side by side: child slots cover every model column, while the
 * table interface counts shown columns in visual order. Cells hold no table data and read the view
 * at each call.
 */
#include "ui/widgets/custom_datatable/datatable_accessible.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>

namespace {

// A dynamic property on the view, set by readShownColumnsOnly and checked by the factory, so that
// tables without it keep Qt's usual interface.
constexpr const char* shownOnlyProperty = "silverbrookShownColumnsOnly";

// Children keep the view's own numbering, which it uses for its focus and selection
// events: a header row first, then one row per model row, each starting with a slot
// for the (hidden) row header and holding every model column. Slots of hidden columns
// and the row-header slot are invisible placeholders; the table interface skips them.
int slotsPerRow(const QTableView* view)
{
    // The extra one is the row-header slot. With 4 model columns a row takes 5 slots: 0 to 4 are
    // the header row, 5 to 9 model row 0.
    return view->model()->columnCount() + 1;
}

// One object stands for a data cell, a column title or a placeholder, told apart by negative row
// and column numbers. Since it reads the view at each call, the same object speaks for whatever
// row now sits in its slot.
class DatatableCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // A slot of the table, not a model index: the slot stays where it is while rows come
    // and go. Row -1: the column's title; column -1: the hidden row header.
    DatatableCell(QTableView* view, int row, int column)
        : m_view(view)
        , m_row(row)
        , m_column(column)
    {
    }

    bool isValid() const override
    {
        // Only upper bounds are tested, so row -1 and column -1 count as valid. A slot whose row
        // has gone turns invalid, and valid again once the model has that many rows.
        return m_view && m_view->model() && m_column < m_view->model()->columnCount()
            && m_row < m_view->model()->rowCount();
    }
    // Needs a live view and model. For a title or a row-header slot the result is an invalid
    // index.
    QModelIndex index() const { return m_view->model()->index(m_row, m_column); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    // Qt keeps one interface per object, so this finds the table object that made the cell.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override { }

    // text(), rect(), state() and the cell interface rest on this test. It is false for the
    // row-header slot, a hidden column or a row that has gone, yet true for a shown column's
    // title.
    bool isShown() const { return isValid() && m_column >= 0 && !m_view->isColumnHidden(m_column); }
    int column() const { return m_column; }

    QAccessible::Role role() const override
    {
        if (m_row < 0)
            return QAccessible::ColumnHeader;
        return m_column < 0 ? QAccessible::RowHeader : QAccessible::Cell;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isShown())
            return {};
        if (m_row < 0)
            return m_view->model()->headerData(m_column, Qt::Horizontal).toString();
        // The model may supply words meant for speech; the displayed text is the fallback when it
        // gives none.
        const QString spoken = index().data(Qt::AccessibleTextRole).toString();
        return spoken.isEmpty() ? index().data(Qt::DisplayRole).toString() : spoken;
    }

    QRect rect() const override
    {
        if (!isShown())
            return {};
        // A title lies in the header's own viewport, not the table's, so it is mapped through that
        // one. The section position already allows for sideways scrolling.
        if (m_row < 0) {
            QHeaderView* header = m_view->horizontalHeader();
            const QRect section(
                header->sectionViewportPosition(m_column), 0, header->sectionSize(m_column), header->height());
            return QRect(header->viewport()->mapToGlobal(section.topLeft()), section.size());
        }
        const QRect cell = m_view->visualRect(index());
        return QRect(m_view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isShown()) {
            state.invisible = true;
            return state;
        }
        // Both rectangles are in global coordinates. A data cell scrolled out of the viewport is
        // thus offscreen, which differs from the invisible state of hidden columns.
        if (!rect().intersects(QRect(m_view->viewport()->mapToGlobal(QPoint(0, 0)), m_view->viewport()->size())))
            state.offscreen = true;
        // Titles stop here: selection and focus are compared by model index, and row -1 has none.
        if (m_row < 0)
            return state;
        state.selectable = true;
        state.focusable = true;
        state.selected = isSelected();
        state.focused = m_view->hasFocus() && m_view->currentIndex() == index();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Titles and placeholders offer no cell interface; a title is reached through
        // columnHeaderCells() of the cells below it.
        return type == QAccessible::TableCellInterface && m_row >= 0 && isShown()
            ? static_cast<QAccessibleTableCellInterface*>(this)
            : nullptr;
    }

    // The cell as the table counts it: its shown column.
    bool isSelected() const override
    {
        return m_view->selectionModel() && m_view->selectionModel()->isSelected(index());
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override;
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    // Becomes null when the view is destroyed, which turns isValid() false for cells still
    // registered.
    QPointer<QTableView> m_view;
    int m_row;
    int m_column;
};

// Answers with two column numberings. With model columns 0 to 3 and column 2 hidden,
// shownColumns() is {0, 1, 3}: table column 2 is model column 3, whose title is child slot 4.
// cellOf() takes model columns; cellAt() and the column selection methods take shown ones.
class DatatableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit DatatableAccessible(QTableView* view)
        : QAccessibleWidget(view, QAccessible::Table)
    {
    }
    // The cells belong to Qt's registry, not to this object, so they would stay there if not
    // removed here.
    ~DatatableAccessible() override { forgetCells(); }

    QTableView* view() const { return static_cast<QTableView*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The model columns shown, in the order seen.
    QList<int> shownColumns() const
    {
        QList<int> shown;
        if (!view()->model())
            return shown;
        const QHeaderView* header = view()->horizontalHeader();
        // Walks visual positions and turns each into its logical index, so a moved column is
        // counted where the user sees it.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (!header->isSectionHidden(column))
                shown.append(column);
        }
        return shown;
    }

    int childCount() const override
    {
        if (!view()->model())
            return 0;
        // One more row than the model has, for the titles: 10 rows and 4 model columns give 11 * 5
        // = 55 slots.
        return (view()->model()->rowCount() + 1) * slotsPerRow(view());
    }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // A slot already handed out gives the same object again, so its id stays the same for a
        // screen reader.
        if (const auto known = m_cells.constFind(index); known != m_cells.constEnd())
            return QAccessible::accessibleInterface(*known);
        // The inverse of cellOf(): with 5 slots per row, slot 8 gives row 8 / 5 - 1 = 0 and column
        // 8 % 5 - 1 = 2.
        const int row = index / slotsPerRow(view()) - 1;
        const int column = index % slotsPerRow(view()) - 1;
        auto* cell = new DatatableCell(view(), row, column);
        m_cells.insert(index, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Finds only slots that child() has already made; others yield -1. The const_cast is
        // needed because uniqueId() takes a non-const pointer.
        const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
        for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
            if (it.value() == id)
                return it.key();
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // indexAt() expects viewport coordinates, while the point comes in screen coordinates. A
        // point below the last row gives null.
        const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(at);
        return index.isValid() ? cellOf(index.row(), index.column()) : nullptr;
    }

    QAccessibleInterface* cellOf(int row, int column) const
    {
        // The two added ones make room for the title row and the row-header slot, so row -1 leads
        // to a title.
        return child((row + 1) * slotsPerRow(view()) + column + 1);
    }

    // The table as a screen reader navigates it: shown columns only.
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        const QList<int> shown = shownColumns();
        if (row < 0 || row >= rowCount() || column < 0 || column >= shown.size())
            return nullptr;
        return cellOf(row, shown.at(column));
    }
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QString columnDescription(int column) const override
    {
        const QList<int> shown = shownColumns();
        return column >= 0 && column < shown.size()
            ? view()->model()->headerData(shown.at(column), Qt::Horizontal).toString()
            : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int columnCount() const override { return int(shownColumns().size()); }
    int rowCount() const override { return view()->model() ? view()->model()->rowCount() : 0; }

    int selectedCellCount() const override { return int(selectedCells().size()); }
    int selectedColumnCount() const override { return int(selectedColumns().size()); }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        if (!view()->selectionModel())
            return cells;
        // A selected row includes its cells in hidden columns; they are left out so that the count
        // agrees with the columns reported.
        for (const QModelIndex& index : view()->selectionModel()->selectedIndexes())
            if (!view()->isColumnHidden(index.column()))
                cells.append(cellOf(index.row(), index.column()));
        return cells;
    }
    QList<int> selectedColumns() const override
    {
        QList<int> columns;
        const QList<int> shown = shownColumns();
        // Collects positions among the shown columns, the numbers cellAt() takes, not model
        // columns.
        for (int i = 0; i < shown.size(); ++i)
            if (isColumnSelected(i))
                columns.append(i);
        return columns;
    }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        for (int row = 0; row < rowCount(); ++row)
            if (isRowSelected(row))
                rows.append(row);
        return rows;
    }
    bool isColumnSelected(int column) const override
    {
        const QList<int> shown = shownColumns();
        return view()->selectionModel() && column >= 0 && column < shown.size()
            && view()->selectionModel()->isColumnSelected(shown.at(column));
    }
    bool isRowSelected(int row) const override
    {
        return view()->selectionModel() && view()->selectionModel()->isRowSelected(row);
    }
    bool selectRow(int row) override
    {
        view()->selectRow(row);
        return true;
    }
    bool selectColumn(int column) override
    {
        const QList<int> shown = shownColumns();
        if (column < 0 || column >= shown.size())
            return false;
        view()->selectColumn(shown.at(column));
        return true;
    }
    bool unselectRow(int row) override
    {
        if (!view()->selectionModel() || !view()->model())
            return false;
        // The Rows flag widens the single index in column 0 to the whole row, hidden columns
        // included.
        view()->selectionModel()->select(
            view()->model()->index(row, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        return true;
    }
    bool unselectColumn(int column) override
    {
        const QList<int> shown = shownColumns();
        if (!view()->selectionModel() || column < 0 || column >= shown.size())
            return false;
        view()->selectionModel()->select(
            view()->model()->index(0, shown.at(column)), QItemSelectionModel::Deselect | QItemSelectionModel::Columns);
        return true;
    }

    // Cells are slots of the table and stay valid while rows come and go.
    void modelChange(QAccessibleTableModelChangeEvent*) override { }

    // Deleting by id destroys the cell and takes it out of Qt's registry; clearing the hash then
    // keeps child() from looking up dead ids. The hash is mutable because child() is const and
    // fills it.
    void forgetCells() const
    {
        for (const QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

private:
    mutable QHash<int, QAccessible::Id> m_cells;
};

QList<QAccessibleInterface*> DatatableCell::columnHeaderCells() const
{
    // The cast holds because only DatatableAccessible makes these cells, and the parent is the
    // interface Qt keeps for the same view.
    auto* table = static_cast<DatatableAccessible*>(parent());
    if (!table || !isShown())
        return {};
    // Slots of the first row are the titles, so model column 2 has its title in slot 3.
    return {table->child(m_column + 1)};
}

// Gives the position among shown columns, or -1 when the column is hidden or the table is gone.
int DatatableCell::columnIndex() const
{
    auto* table = static_cast<DatatableAccessible*>(parent());
    return table ? int(table->shownColumns().indexOf(m_column)) : -1;
}

// Serves the whole program once installed, so it must return null for any object but a marked
// table view; Qt then tries its other factories.
QAccessibleInterface* shownColumnsTable(const QString&, QObject* object)
{
    auto* view = qobject_cast<QTableView*>(object);
    if (!view || !view->property(shownOnlyProperty).toBool())
        return nullptr;
    return new DatatableAccessible(view);
}

}  // namespace

void readShownColumnsOnly(QTableView* view)
{
    // The initialiser of a local static runs once, so marking many tables installs the factory a
    // single time.
    static const bool installed = [] {
        QAccessible::installFactory(shownColumnsTable);
        return true;
    }();
    Q_UNUSED(installed);
    view->setProperty(shownOnlyProperty, true);
}
