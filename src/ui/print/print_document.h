#pragma once

#include <QPageSize>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// Millimetres on the paper to the device's own units. Every page is laid out in millimetres from
// the paper's corner; `offset` is the printer's calibration (how far its print lands from where
// it was asked, corrected by moving everything the other way).
struct Paper {
    double unitsPerMm = 1;
    QPointF offset;  // mm

    double units(double mm) const { return mm * unitsPerMm; }
    QPointF point(QPointF mm) const { return (mm + offset) * unitsPerMm; }
    QRectF rect(const QRectF& mm) const { return {point(mm.topLeft()), mm.size() * unitsPerMm}; }
};

// Something to put on paper: its page size, how many pages, and how to paint one.
class PrintDocument {
public:
    virtual ~PrintDocument() = default;
    virtual QPageSize pageSize() const = 0;
    virtual int pageCount() const = 0;
    // Paints page `page` (0-based) of pageCount(); the painter's origin is the paper's corner.
    virtual void paintPage(QPainter& painter, int page, const Paper& paper) const = 0;
};

// The exact page of `sizeMm`, named after its size so print dialogs show it as such.
QPageSize exactPageSize(QSizeF sizeMm, const QString& name);
