#pragma once

// Geometry of a message card, from the window's width W and height H (logical pixels)
// and the width of the band the card lies in. The card has its own width classes:
// narrow W <= 768, medium 768 < W <= 992, wide W >= 992 (992 is both medium and wide).
struct SnackbarLayout {
    // The smallest text sizes, in pixels, whatever the window's height.
    static constexpr double leastTitleFont = 16;
    static constexpr double leastBodyFont = 12;
    static constexpr double leastCloseIcon = 14;

    bool narrow = false;
    bool medium = false;
    bool wide = false;

    double cardAreaX = 0;  // in the band
    double cardAreaWidth = 0;
    double cardMargin = 0;  // left and right, inside the card area
    double paddingX = 0;
    double paddingY = 0;
    double textOffset = 0;  // from the card's inner left edge to the text column
    double textWidth = 0;

    double titleFontSize = 0;
    double bodyFontSize = 0;
    double closeIconHeight = 0;

    double bubblesWidth = 0;
    double bubblesHeight = 0;
    double bubblesLeft = 0;  // from the card area's left edge
    double badgeHeight = 0;
    double badgeLeft = 0;  // from the card area's left edge
    double badgeRise = 0;  // how far the badge rises above the card's top
    double kindIconHeight = 0;
    double kindIconTop = 0;  // below the badge's top

    double cardX() const { return cardAreaX + cardMargin; }
    double cardWidth() const { return cardAreaWidth - 2 * cardMargin; }

    static SnackbarLayout compute(double bandWidth, double windowWidth, double windowHeight);
};
