#pragma once

#include "print_items.h"

class PrintJobDialog;
class QWidget;

// The print windows of the three kinds of job, each opened over `parent` and deleted when closed.
namespace PrintDialogs {
PrintJobDialog* labels(QWidget* parent, QList<LabelItem> items);
PrintJobDialog* cards(QWidget* parent, QList<CardItem> cards);
PrintJobDialog* receipt(QWidget* parent, Receipt receipt);
// A receipt straight to the receipt printer in the remembered format (the desk's Ctrl+P and its
// print-after-every-patron); the print dialog only when no receipt printer was chosen yet.
void printReceiptNow(QWidget* parent, const Receipt& receipt);
}  // namespace PrintDialogs
