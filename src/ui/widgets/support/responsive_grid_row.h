#pragma once

#include "ui/widgets/support/responsive.h"

#include <QLayout>
#include <QList>
#include <vector>

// A row of the 12-segment responsive grid. Each cell has a span per size class (taken
// from the window width, not the row's own width). Cells fill lines left to right; a
// cell that would push a line past 12 segments starts a new line; a line short of 12
// ends in empty space. Cells take widths proportional to their segments.
class ResponsiveGridRow : public QLayout {
    Q_OBJECT
public:
    explicit ResponsiveGridRow(QWidget* parent = nullptr);
    ~ResponsiveGridRow() override;

    void addWidget(QWidget* widget, GridSpan span);
    // The cell goes before the cell of `before` (at the end when `before` is not a cell).
    void insertWidget(QWidget* before, QWidget* widget, GridSpan span);
    // Qt::AlignTop keeps each cell at its own height at the top of its line;
    // the default stretches every cell to the height of its line.
    void setCellAlignment(Qt::Alignment alignment);

    // The line-breaking rule: the cells (by index) on each line, in order.
    static std::vector<std::vector<int>> breakLines(const std::vector<int>& spans);

    void addItem(QLayoutItem* item) override;  // a plain item spans the whole row
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    void setGeometry(const QRect& rect) override;

private:
    SizeClass currentSizeClass() const;
    int arrange(const QRect& rect, bool apply) const;  // returns the height used

    struct Cell {
        QLayoutItem* item;
        GridSpan span;
    };
    QList<Cell> m_cells;
    Qt::Alignment m_cellAlignment;
};
