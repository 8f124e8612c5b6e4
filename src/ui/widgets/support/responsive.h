#pragma once

#include <array>
#include <optional>

class QWidget;

// The two width limits (logical pixels) that split windows into mobile, tablet and desktop.
struct ResponsiveBreakpoints {
    static constexpr double mobile = 768;
    static constexpr double tablet = 992;
};

// Classifies the width of a screen's window. Reads the width on every call, so a
// resize is seen at the next question; nothing is cached.
class Responsive {
public:
    explicit Responsive(const QWidget* context);
    static Responsive ofWidth(double width);  // a fixed width, for layout maths and tests

    double width() const;
    bool isMobile() const { return width() < ResponsiveBreakpoints::mobile; }
    bool isTablet() const { return !isMobile() && width() < ResponsiveBreakpoints::tablet; }
    bool isDesktop() const { return width() >= ResponsiveBreakpoints::tablet; }
    double scale(double x) const;

private:
    Responsive() = default;
    const QWidget* m_context = nullptr;
    double m_fixedWidth = 0;
};

// The five size classes of the responsive grid, smallest first.
enum class SizeClass { ExtraSmall, Small, Medium, Large, ExtraLarge };

SizeClass sizeClassForWidth(double width);

// A grid cell's span (in twelfths) per size class. A class without a span takes the
// span of the next smaller class; extra-small defaults to the full row.
struct GridSpan {
    std::optional<int> xs, sm, md, lg, xl;

    static GridSpan all(int span) { return {span}; }
    int at(SizeClass sizeClass) const;
};
