#include "ui/theme/theme.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

namespace Theme {

QString color::css(QRgb token)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(qRed(token))
        .arg(qGreen(token))
        .arg(qBlue(token))
        .arg(qAlpha(token));
}

void applyDark(QApplication& app)
{
    // Fusion draws from the palette alone, so the system theme cannot turn it light.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QColor text = color::of(color::text);
    QPalette p;
    p.setColor(QPalette::Window, color::of(color::background));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, color::of(color::surface));
    p.setColor(QPalette::AlternateBase, color::of(color::surfaceAlternate));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, color::of(color::primary));
    p.setColor(QPalette::ButtonText, color::of(color::white));
    p.setColor(QPalette::Highlight, color::of(color::primary));
    p.setColor(QPalette::HighlightedText, color::of(color::white));
    p.setColor(QPalette::ToolTipBase, color::of(color::appBar));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, color::of(color::textMuted));
    p.setColor(QPalette::Link, color::of(color::link));
    p.setColor(QPalette::Disabled, QPalette::Text, color::of(color::textDisabled));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, color::of(color::buttonTextDisabled));
    app.setPalette(p);

    QFont font(QString::fromLatin1(font::family));
    font.setPixelSize(font::body);
    app.setFont(font);

    // Fusion draws the scroll-bar handle barely lighter than its groove on this
    // palette: a handle that can be told from its track, wherever a list scrolls.
    app.setStyleSheet(QStringLiteral("QScrollBar { background: %1; border: none; margin: 0; }"
                                     "QScrollBar:vertical { width: %2px; }"
                                     "QScrollBar:horizontal { height: %2px; }"
                                     "QScrollBar::handle { background: %3; border-radius: %4px; margin: %5px; }"
                                     "QScrollBar::handle:vertical { min-height: %6px; }"
                                     "QScrollBar::handle:horizontal { min-width: %6px; }"
                                     "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %7; }"
                                     "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
                                     "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
                          .arg(color::css(color::scrollBarTrack))
                          .arg(size::scrollBar)
                          .arg(color::css(color::scrollBarHandle))
                          .arg(radius::small)
                          .arg(space::hairline)
                          .arg(size::scrollBarHandleMinimum)
                          .arg(color::css(color::scrollBarHandleHover)));
}

}  // namespace Theme
