#pragma once

#include <QPointF>
#include <QString>

// What the person chose last for each kind of print job ("labels", "cards", "receipts"): the
// printer, the paper (a sheet's text, or a receipt format), kept in the user's settings; and the
// calibration offset of each printer, in millimetres.
namespace PrintMemory {
QString printer(const QString& kind);
void setPrinter(const QString& kind, const QString& printerName);
QString paper(const QString& kind);
void setPaper(const QString& kind, const QString& paper);
QPointF calibration(const QString& printerName);
void setCalibration(const QString& printerName, QPointF offsetMm);
// The library's name as printed on labels, cards and receipts.
QString libraryName();
void setLibraryName(const QString& name);
// Whether the desk prints a receipt after each patron's batch on its own.
bool receiptAfterEveryPatron();
void setReceiptAfterEveryPatron(bool on);
}  // namespace PrintMemory
