/*
 * Gives the whole application its look in one call: the Fusion style, a dark palette and the
 * default font.
 */
#include "app/theme.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

namespace Theme {

void applyDark(QApplication& app)
{
    // Fusion draws from the palette alone, so the system theme cannot turn it light.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The theme constants carry alpha in the top byte: 0xFF111827 is opaque, with red 0x11, green
    // 0x18 and blue 0x27.
    const QColor base = QColor::fromRgba(background);
    const QColor text(0xF3, 0xF4, 0xF6);
    QPalette p;
    p.setColor(QPalette::Window, base);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(0x1F, 0x29, 0x37));
    p.setColor(QPalette::AlternateBase, QColor(0x17, 0x20, 0x2E));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor::fromRgba(primary));
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Highlight, QColor::fromRgba(primary));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor::fromRgba(appBar));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x94, 0xA3, 0xB8));
    p.setColor(QPalette::Link, QColor(0x93, 0xC5, 0xFD));
    // setColor without a group writes every colour group, so the disabled shades must come after
    // the general ones or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6B, 0x72, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x9C, 0xA3, 0xAF));
    app.setPalette(p);

    QFont font(QStringLiteral("Open Sans"));
    font.setPixelSize(14);
    app.setFont(font);
}

}  // namespace Theme
