#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <optional>

// Renders an SVG file (usually a ":/lib/assets/..." resource) at a logical height,
// keeping its aspect ratio, optionally tinted with one colour (alpha kept).
QPixmap svgPixmap(const QString& path, double height, std::optional<QColor> tint = {}, double devicePixelRatio = 1.0);
