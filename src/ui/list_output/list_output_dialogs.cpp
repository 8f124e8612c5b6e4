/*
 * Opens Qt's save, print and preview windows without blocking and passes each result to a
 * callback. The save questions build their dialog in one shared place and keep the callback in a
 * function that is emptied when called, so one closing gives one answer. Each dialog deletes
 * itself on closing and is the context of its own connections, so the callbacks stored there go
 * with it. A printer passed in must outlive its dialog, because these functions return while the
 * window is still open.
 */
#include "ui/list_output/list_output_dialogs.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

// askCsvFile compares the dialog's selected filter with these texts, so the filter offered and the
// one compared must stay the same string.
const QString withMark = QStringLiteral("CSV for spreadsheets, UTF-8 with byte-order mark (*.csv)");
const QString withoutMark = QStringLiteral("CSV, UTF-8 without byte-order mark (*.csv)");

QFileDialog* saveDialog(
    QWidget* parent, const QString& title, const QString& suggested, const QStringList& filters, const QString& suffix)
{
    auto* dialog = new QFileDialog(parent, title, suggested);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(filters);
    // Added when the name typed has no suffix: "books" becomes "books.csv".
    dialog->setDefaultSuffix(suffix);
    return dialog;
}

}  // namespace

void askSaveFile(QWidget* parent, const QString& title, const QString& suggested, const QStringList& filters,
    const QString& suffix, std::function<void(QString)> then)
{
    QFileDialog* dialog = saveDialog(parent, title, suggested, filters, suffix);
    auto answer = std::make_shared<std::function<void(QString)>>(std::move(then));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString& path) {
        if (auto call = std::exchange(*answer, {}))
            call(path);
    });
    // finished also follows a chosen file, but fileSelected has emptied the shared function by
    // then, so the empty path is passed on only when no file was chosen.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [answer] {
        if (auto call = std::exchange(*answer, {}))
            call(QString());
    });
    dialog->open();
}

void ListOutputDialogs::askCsvFile(QWidget* parent, const QString& suggested, std::function<void(QString, bool)> then)
{
    QFileDialog* dialog
        = saveDialog(parent, QStringLiteral("Save As"), suggested, {withMark, withoutMark}, QStringLiteral("csv"));
    // Exactly one answer, whichever way the dialog closes.
    auto answer = std::make_shared<std::function<void(QString, bool)>>(std::move(then));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [dialog, answer](const QString& path) {
        // The mark is the default: any filter except `withoutMark` gives true.
        if (auto call = std::exchange(*answer, {}))
            call(path, dialog->selectedNameFilter() != withoutMark);
    });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [answer] {
        if (auto call = std::exchange(*answer, {}))
            call(QString(), true);
    });
    dialog->open();
}

void ListOutputDialogs::askPdfFile(QWidget* parent, const QString& suggested, std::function<void(QString)> then)
{
    askSaveFile(parent, QStringLiteral("Save As"), suggested, {QStringLiteral("PDF (*.pdf)")}, QStringLiteral("pdf"),
        std::move(then));
}

void ListOutputDialogs::askPrinter(QWidget* parent, QPrinter& printer, std::function<void(bool)> then)
{
    auto* dialog = new QPrintDialog(&printer, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog,
        [then = std::move(then)](int result) { then(result == QDialog::Accepted); });
    dialog->open();
}

void ListOutputDialogs::preview(QWidget* parent, QPrinter& printer, std::function<void(QPrinter&)> paint)
{
    auto* dialog = new QPrintPreviewDialog(&printer, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // `paint` is kept for the dialog's whole life, so whatever it captured must last as long.
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
        [paint = std::move(paint)](QPrinter* pages) { paint(*pages); });
    dialog->open();
}
