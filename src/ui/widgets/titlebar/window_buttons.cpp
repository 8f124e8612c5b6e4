/*
 * Builds the minimise, maximise and close buttons and keeps the middle one in step with the real
 * state of the window. Clicks go to WindowControl, which finds the window from this widget. The
 * window's state can also change without a click here, so the first showing puts an event filter
 * on the window, and each state change leads back to redraw().
 */
#include "ui/widgets/titlebar/window_buttons.h"
#include "ui/context/desk_screen.h"

#include "ui/widgets/support/busy_overlay.h"
#include "ui/widgets/support/custom_button.h"
#include "ui/widgets/support/material_icons.h"
#include "ui/widgets/titlebar/window_control.h"

#include <QEvent>
#include <QHBoxLayout>

namespace {
constexpr int iconSize = 18;
}

WindowButtons::WindowButtons(QColor background, QColor hover, QWidget* parent)
    : QWidget(parent)
{
    auto icon = [](char16_t glyph) { return new IconLabel(glyph, iconSize, QColor::fromRgba(iconColor)); };
    // Kept as a member because redraw() swaps its glyph later; the other two icons stay as they
    // are made.
    m_maximizeIcon = icon(MaterialIcon::maximize);
    m_minimize = new CustomButton(
        [this] { WindowControl::minimize(this); }, hover, icon(MaterialIcon::minimize), background, this);
    m_maximize = new CustomButton(
        [this] {
            WindowControl::toggleMaximized(this);
            redraw();
        },
        hover, m_maximizeIcon, background, this);
    m_close = new CustomButton([this] { WindowControl::close(this); }, QColor::fromRgba(closeHoverColor),
        icon(MaterialIcon::close), background, this);
    m_minimize->setObjectName(QStringLiteral("minimize"));
    m_maximize->setObjectName(QStringLiteral("maximize"));
    m_close->setObjectName(QStringLiteral("close"));
    // The buttons show only a glyph: a screen reader needs their names.
    m_minimize->setAccessibleName(tr("Minimize"));
    m_close->setAccessibleName(tr("Close"));
    m_close->setToolTip(DeskKeys::tip(tr("Close"), DeskKeys::quit()));

    // Minimising or closing a window that waits for the library stays possible.
    BusyOverlay::keepUsable(this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_minimize);
    row->addWidget(m_maximize);
    row->addWidget(m_close);
    redraw();
}

char16_t WindowButtons::maximizeGlyph() const
{
    return m_maximizeIcon->glyph();
}

void WindowButtons::redraw()
{
    // Asked of the window each time rather than remembered, so glyph and accessible name cannot
    // drift from its state.
    const bool maximized = WindowControl::isMaximized(this);
    m_maximizeIcon->setGlyph(maximized ? MaterialIcon::restore : MaterialIcon::maximize);
    m_maximize->setAccessibleName(maximized ? tr("Restore") : tr("Maximize"));
}

void WindowButtons::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window is looked up on showing, since the bar may be built before it is placed in one.
    // If it has moved to another window, the old filter goes first, so only the current window is
    // watched.
    if (m_watchedWindow != window()) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    redraw();
}

bool WindowButtons::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange)
        redraw();
    // The event is only observed: passing it on lets the window handle its own state change.
    return QWidget::eventFilter(watched, event);
}
