#pragma once

#include "print_document.h"

#include <functional>
#include <memory>

class QWidget;

// One kind of print job ("labels", "cards", "receipts"): the printer chosen for it is remembered
// apart from the others', and its document is made when the person asks for pages.
struct PrintJob {
    QString kind;
    QString title;  // the print dialog's and the PDF's title
    std::function<std::shared_ptr<const PrintDocument>()> document;
};

// The ways a desktop program puts a document on paper. Print and Save as PDF paint in slices with
// a progress window the person may cancel; failures are said in a message box, never dropped.
namespace PrintActions {
// Qt's print dialog, then the pages; remembers the printer for the job's kind.
void print(QWidget* parent, const PrintJob& job);
// Straight to the printer last used for this kind of job; the print dialog when there is none.
void printNow(QWidget* parent, const PrintJob& job);
void preview(QWidget* parent, const PrintJob& job);
// A PDF file chosen in a file dialog; needs no printer at all.
void saveAsPdf(QWidget* parent, const PrintJob& job);
// The PDF written to `fileName` with progress, without asking where (saveAsPdf's second half).
void writePdf(QWidget* parent, const PrintJob& job, const QString& fileName);
}  // namespace PrintActions
