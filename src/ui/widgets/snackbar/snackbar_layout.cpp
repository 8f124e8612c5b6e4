#include "ui/widgets/snackbar/snackbar_layout.h"

#include <algorithm>

SnackbarLayout SnackbarLayout::compute(double bandWidth, double w, double h)
{
    SnackbarLayout l;
    l.narrow = w <= 768;
    l.medium = w > 768 && w <= 992;
    l.wide = w >= 992;

    // Band: side gap, card area, side gap.
    if (l.narrow) {
        l.cardAreaX = 0.01 * w;
        l.cardAreaWidth = bandWidth - 0.02 * w;
    } else {
        const double cardWeight = l.wide ? 1 : 8;
        l.cardAreaX = bandWidth / (2 + cardWeight);
        l.cardAreaWidth = bandWidth * cardWeight / (2 + cardWeight);
    }

    l.cardMargin = l.medium ? 0.1 * w : 0;
    l.paddingX = l.medium ? 0.1 * w : 0.05 * w;
    l.paddingY = l.narrow ? 0.025 * h : 0.03 * h;

    const double inner = l.cardWidth() - 2 * l.paddingX;
    const double textWeight = l.narrow ? 8 : 25;
    l.textOffset = inner / (1 + textWeight);
    l.textWidth = inner * textWeight / (1 + textWeight);

    // Shares of the height, but never below what can be read: on a short window
    // (740×480) the shares alone would give a body of under 8 pixels.
    l.titleFontSize = std::max(leastTitleFont, (l.medium || l.wide) ? 0.03 * h : 0.025 * h);
    l.bodyFontSize = std::max(leastBodyFont, 0.016 * h);
    l.closeIconHeight = std::max(leastCloseIcon, 0.022 * h);

    l.bubblesHeight = 0.06 * h;
    l.bubblesWidth = 0.05 * w;
    l.bubblesLeft = l.medium ? 0.1 * w : 0;
    l.badgeHeight = 0.06 * h;
    l.badgeLeft = l.medium ? 0.125 * w : 0.02 * w;
    l.badgeRise = 0.02 * h;
    l.kindIconHeight = 0.022 * h;
    l.kindIconTop = 0.015 * h;
    return l;
}
