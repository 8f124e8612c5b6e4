/*
 * Turns a width into layout choices: a scale factor for sizes, or a size class from which a grid
 * cell picks its span.
 */
#include "ui/widgets/support/responsive.h"

#include <QWidget>

Responsive::Responsive(const QWidget* context)
    : m_context(context)
{
}

Responsive Responsive::ofWidth(double width)
{
    Responsive r;
    r.m_fixedWidth = width;
    return r;
}

double Responsive::width() const
{
    return m_context ? m_context->window()->width() : m_fixedWidth;
}

double Responsive::scale(double x) const
{
    // A size of 10 becomes 8 on mobile and 9 on tablet.
    if (isMobile())
        return x * 0.8;
    if (isTablet())
        return x * 0.9;
    return x;
}

SizeClass sizeClassForWidth(double width)
{
    // The limits are exclusive: a width of exactly 768 is already Medium.
    if (width < 576)
        return SizeClass::ExtraSmall;
    if (width < 768)
        return SizeClass::Small;
    if (width < 992)
        return SizeClass::Medium;
    if (width < 1200)
        return SizeClass::Large;
    return SizeClass::ExtraLarge;
}

int GridSpan::at(SizeClass sizeClass) const
{
    const std::array<std::optional<int>, 5> byClass{xs, sm, md, lg, xl};
    // The array follows the order of SizeClass. With xs = 12 and md = 6, Large finds lg empty and
    // takes 6, while Small falls back to 12.
    for (int i = static_cast<int>(sizeClass); i >= 0; --i)
        if (byClass[i])
            return *byClass[i];
    return 12;
}
