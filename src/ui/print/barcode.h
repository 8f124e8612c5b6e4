#pragma once

#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

// A Code 128 symbol, encoded by libzint: its bars in modules (the narrowest bar is one module wide).
struct Code128 {
    QList<QRectF> bars;  // x and width in modules; y and height in units of the symbol's height (0..1)
    double modules = 0;  // width of the whole symbol in modules, quiet zones included
    QString error;  // set when the text cannot be encoded

    static Code128 encode(const QString& text);
    bool isValid() const { return error.isEmpty() && modules > 0; }
    // Paints the bars filling `area` (device units), black on what is there. Each module is snapped
    // to whole device pixels when the device is coarse enough for rounding to matter.
    void paint(QPainter& painter, const QRectF& area) const;
};
