#pragma once

#include <vector>

// How columns share a view's width, without any widget.
//
// Each column asks for a share in proportion to its weight (its given width) and never
// gets less than its minimum; a column whose share falls short gets its minimum and
// leaves the rest to the others. The last column still sharing takes the pixels that
// rounding leaves over, so the widths add up to `available` exactly. When even the
// minimums do not fit, every column gets its minimum (and the view scrolls sideways).
struct ColumnShare {
    double weight;
    int minimum;
};

std::vector<int> shareWidths(const std::vector<ColumnShare>& columns, int available);
