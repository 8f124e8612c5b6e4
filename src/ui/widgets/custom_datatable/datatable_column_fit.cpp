/*
 * Splits a view's width among columns by weight, in repeated passes: each pass fixes the columns
 * whose share is below their minimum, and the pass that fixes none hands out what is left.
 */
#include "ui/widgets/custom_datatable/datatable_column_fit.h"

#include <cstddef>

std::vector<int> shareWidths(const std::vector<ColumnShare>& columns, int available)
{
    std::vector<int> widths(columns.size(), 0);
    int leastNeeded = 0;
    for (const ColumnShare& column : columns)
        leastNeeded += column.minimum;
    if (available <= leastNeeded) {
        // Also taken when the minimums fit exactly, as nothing is then left to share.
        for (std::size_t i = 0; i < columns.size(); ++i)
            widths[i] = columns[i].minimum;
        return widths;
    }
    std::vector<bool> settled(columns.size(), false);
    int budget = available;
    // Every repeat has settled at least one more column, so the loop ends. Weights 200, 200, 100
    // with minimums of 80 in 300 pixels: the third's 60 becomes 80, then the others split 220 as
    // 110 each.
    for (bool clamped = true; clamped;) {
        clamped = false;
        double weights = 0;
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (!settled[i])
                weights += columns[i].weight;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (settled[i] || weights <= 0)
                continue;
            if (budget * columns[i].weight / weights < columns[i].minimum) {
                widths[i] = columns[i].minimum;
                settled[i] = true;
                budget -= columns[i].minimum;
                clamped = true;
            }
        }
        if (!clamped) {
            int given = 0;
            int last = -1;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (settled[i])
                    continue;
                widths[i] = int(budget * columns[i].weight / weights);
                given += widths[i];
                last = int(i);
            }
            // Truncation loses pixels: three equal weights in 100 get 33 each, and the last
            // becomes 34.
            if (last >= 0)
                widths[std::size_t(last)] += budget - given;
        }
    }
    return widths;
}
