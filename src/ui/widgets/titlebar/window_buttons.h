/*
 * Declares the window button group: it hands out its buttons and the glyph on show, and watches
 * its own showing and the window's events to keep that glyph current.
 */
#pragma once

#include "ui/theme/theme.h"
#include <QColor>
#include <QWidget>

class CustomButton;
class IconLabel;

// Minimise, maximise-or-restore and close. The middle icon follows the window's state.
class WindowButtons : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb iconColor = Theme::color::text;
    static constexpr QRgb closeHoverColor = Theme::color::closeHover;

    WindowButtons(QColor background, QColor hover, QWidget* parent = nullptr);

    CustomButton* minimizeButton() const { return m_minimize; }
    CustomButton* maximizeButton() const { return m_maximize; }
    CustomButton* closeButton() const { return m_close; }
    // Read from the icon itself, so it tells what is drawn now.
    char16_t maximizeGlyph() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redraw();

    CustomButton* m_minimize;
    CustomButton* m_maximize;
    CustomButton* m_close;
    IconLabel* m_maximizeIcon;
    // Null until the first showing; afterwards the window that holds this object's event filter.
    QWidget* m_watchedWindow = nullptr;
};
