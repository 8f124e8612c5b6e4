/*
 * Turns a print job into pages on a printer, in a preview or in a PDF file. Each way first builds
 * the job's document through documentOf and stops there when that has no pages. Printing and PDF
 * writing then meet in runWithProgress, which starts a PageRun and returns while pages are still
 * being made, so the document and device are passed as shared pointers. The preview instead paints
 * every page at once whenever its dialog asks. PrintMemory supplies the remembered printer and its
 * offset, and learns the printer finally used.
 */
#include "print_actions.h"

#include "page_run.h"
#include "print_memory.h"
#include "ui/theme/theme.h"
#include "ui/widgets/dialog/message_box.h"

#include <QFileDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>

namespace {

// The remembered printer is taken only while the system still lists it; otherwise the QPrinter
// keeps the one it was constructed with, so callers that must not fall back have to check first.
std::shared_ptr<QPrinter> printerFor(const PrintJob& job)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setFullPage(true);  // the painter's origin is the paper's corner, as the layouts expect
    printer->setDocName(job.title);
    const QString remembered = PrintMemory::printer(job.kind);
    if (!remembered.isEmpty() && !QPrinterInfo::printerInfo(remembered).isNull())
        printer->setPrinterName(remembered);
    return printer;
}

void say(QWidget* parent, const QString& title, const QString& message)
{
    showMessageBox(parent, QMessageBox::Warning, title, message);
}

// Runs the pages with a progress window; the run and the window go away together when it ends.
void runWithProgress(QWidget* parent, const PrintJob& job, std::shared_ptr<const PrintDocument> document,
    std::shared_ptr<QPagedPaintDevice> device, QPointF calibration)
{
    auto* run = new PageRun(document, device, calibration, parent);
    // The maximum is at least 1 because QProgressDialog shows a busy indicator, not a percentage,
    // when its range is 0 to 0.
    auto* progress = new QProgressDialog(QStringLiteral("Making the pages of \"%1\"…").arg(job.title), QString(), 0,
        std::max(1, run->pageCount()), parent);
    // A button of our own lets the theme style it; setCancelButton hands its ownership to the
    // progress window.
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setMinimumHeight(Theme::size::dialogButton);
    Theme::style::setRole(*cancel, Theme::style::Role::neutral);
    progress->setCancelButton(cancel);
    progress->setWindowTitle(job.title);
    progress->setWindowModality(Qt::NonModal);  // the window stays usable while pages are made
    progress->setMinimumDuration(300);
    // With auto-close and auto-reset on, reaching the last page would reset and hide the window by
    // itself; here the finished handler alone takes it away.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setValue(0);
    QObject::connect(progress, &QProgressDialog::canceled, run, &PageRun::cancel);
    QObject::connect(run, &PageRun::progress, progress, [progress](int done, int) { progress->setValue(done); });
    // Copied because `job` is the caller's reference and may be gone when finished arrives from
    // the event loop.
    const QString title = job.title;
    // With `parent` as the context, the handler is dropped if that window is destroyed first; the
    // run and the progress window are its children and go with it. deleteLater is needed since the
    // handler runs inside a signal of the run itself.
    QObject::connect(run, &PageRun::finished, parent, [run, progress, parent, title](bool ok, const QString& message) {
        progress->deleteLater();
        run->deleteLater();
        if (!ok)
            say(parent, title, message);
    });
    // A failed start emits no finished signal, so the handler above never runs and both objects
    // are deleted here, where no signal of theirs is being delivered.
    if (!run->start()) {
        delete progress;
        delete run;
        say(parent, job.title, QStringLiteral("The printer or the file could not be opened for writing."));
    }
}

// A job without a document function, a null document and one of 0 pages all end alike: the person
// is told and null comes back, so callers just return without a second message.
std::shared_ptr<const PrintDocument> documentOf(QWidget* parent, const PrintJob& job)
{
    auto document = job.document ? job.document() : nullptr;
    if (!document || document->pageCount() == 0) {
        say(parent, job.title, QStringLiteral("There is nothing to print."));
        return nullptr;
    }
    return document;
}

// Called once the printer is settled, because both the remembered name and the calibration are
// taken from the printer as it stands now, after any change made in the print dialog.
void printOn(QWidget* parent, const PrintJob& job, const std::shared_ptr<QPrinter>& printer,
    const std::shared_ptr<const PrintDocument>& document)
{
    PrintMemory::setPrinter(job.kind, printer->printerName());
    // The offset corrects where a physical printer lands its print, so PDF output gets none.
    const QPointF calibration
        = printer->outputFormat() == QPrinter::PdfFormat ? QPointF() : PrintMemory::calibration(printer->printerName());
    runWithProgress(parent, job, document, printer, calibration);
}

}  // namespace

void PrintActions::print(QWidget* parent, const PrintJob& job)
{
    const auto document = documentOf(parent, job);
    if (!document)
        return;
    const auto printer = printerFor(job);
    // Set before the dialog is made, so that it opens with the document's page size.
    preparePage(*printer, *document);
    QPrintDialog dialog(printer.get(), parent);
    dialog.setWindowTitle(job.title);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printOn(parent, job, printer, document);
}

// The remembered printer is checked here, ahead of printerFor, because printerFor would quietly
// fall back to another printer; a name that is missing or no longer installed leads to the print
// dialog instead.
void PrintActions::printNow(QWidget* parent, const PrintJob& job)
{
    const QString remembered = PrintMemory::printer(job.kind);
    if (remembered.isEmpty() || QPrinterInfo::printerInfo(remembered).isNull())
        return print(parent, job);
    const auto document = documentOf(parent, job);
    if (!document)
        return;
    printOn(parent, job, printerFor(job), document);
}

void PrintActions::preview(QWidget* parent, const PrintJob& job)
{
    const auto document = documentOf(parent, job);
    if (!document)
        return;
    const auto printer = printerFor(job);
    preparePage(*printer, *document);
    QPrintPreviewDialog dialog(printer.get(), parent);
    dialog.setWindowTitle(job.title);
    // The preview asks again when its settings change, so the page is set anew on each request and
    // the offset follows the target's current printer. Capturing by reference works because exec()
    // keeps this function's locals alive while the dialog is open.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
        preparePage(*target, *document);
        QPainter painter(target);
        paintAllPages(painter, *target, *document, PrintMemory::calibration(target->printerName()));
    });
    // Accepted means the pages were printed from the preview; merely closing it leaves the
    // remembered printer alone.
    if (dialog.exec() == QDialog::Accepted)
        PrintMemory::setPrinter(job.kind, printer->printerName());
}

void PrintActions::saveAsPdf(QWidget* parent, const PrintJob& job)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString fileName = QFileDialog::getSaveFileName(parent, QStringLiteral("Save as PDF"),
        folder + QLatin1Char('/') + job.title + QStringLiteral(".pdf"), QStringLiteral("PDF files (*.pdf)"));
    // A cancelled file dialog gives an empty name, and then the document is not even built.
    if (!fileName.isEmpty())
        writePdf(parent, job, fileName);
}

void PrintActions::writePdf(QWidget* parent, const PrintJob& job, const QString& fileName)
{
    const auto document = documentOf(parent, job);
    if (!document)
        return;
    auto writer = std::make_shared<QPdfWriter>(fileName);
    writer->setTitle(job.title);
    writer->setCreator(QStringLiteral("Silverbrook Library"));
    // The run shares ownership of the writer, which must outlive this function; the empty offset
    // leaves the PDF uncalibrated.
    runWithProgress(parent, job, document, writer, {});
}
