/*
 * Builds the print windows for labels, cards and receipts by giving one PrintJobDialog different
 * choices and callbacks. The callbacks read the choice widgets at the moment they are called, so
 * the summary and the document follow what is selected then, not what was selected when the window
 * opened. The items themselves are copied in and stay fixed. show() puts the choices in place and
 * opens the window without blocking. A receipt can also skip the window and be printed in the
 * remembered format.
 */
#include "print_dialogs.h"

#include "calibration_fields.h"
#include "card_document.h"
#include "label_document.h"
#include "print_job_dialog.h"
#include "print_memory.h"
#include "receipt_document.h"
#include "sheet_chooser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace {

// These strings become part of the settings keys, so changing one loses the printer and paper
// remembered under it.
const QString labelsKind = QStringLiteral("labels");
const QString cardsKind = QStringLiteral("cards");
const QString receiptsKind = QStringLiteral("receipts");

// The noun and "page" are made plural independently: 21 labels on 1 page gives "21 labels on 1
// page", and 1 label on 2 pages would give "1 label on 2 pages".
QString pagesText(int count, const char* one, const char* many, int pages)
{
    return QStringLiteral("%1 %2 on %3 %4")
        .arg(count)
        .arg(QLatin1String(count == 1 ? one : many))
        .arg(pages)
        .arg(pages == 1 ? QStringLiteral("page") : QStringLiteral("pages"));
}

// Adding the chooser to the dialog's layout also makes the dialog its owner, so the callbacks that
// captured the chooser live no longer than the dialog. Receipts pass no calibrated kind and get no
// offset fields.
PrintJobDialog* show(PrintJobDialog* dialog, QWidget* chooser, const QString& calibratedKind = {})
{
    dialog->choices()->addWidget(chooser);
    if (!calibratedKind.isEmpty()) {
        // Sheets must land on their labels: the printer's offset is set where the sheet is chosen.
        auto* calibration = new CalibrationFields(calibratedKind, dialog);
        dialog->choices()->addWidget(calibration);
        // An action may end with another printer remembered for this kind, so the fields are
        // updated after each one.
        QObject::connect(dialog, &PrintJobDialog::ran, calibration, &CalibrationFields::showPrinter);
    }
    // The window deletes itself on closing and open() returns at once, so the returned pointer
    // must not be kept past that close.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->refresh();
    dialog->open();
    return dialog;
}

// Nothing saved, or an id that is not known, gives the 80 mm roll.
ReceiptDocument::Format receiptFormat()
{
    return ReceiptDocument::formatFromId(PrintMemory::paper(receiptsKind)).value_or(ReceiptDocument::Format::roll80);
}

// The format comes as a function and is asked only when the document is built, so a late change in
// the combo box still counts. The receipt is captured by value because the job can be used after
// the caller's reference has ended.
PrintJob receiptJob(const Receipt& receipt, std::function<ReceiptDocument::Format()> format)
{
    return {receiptsKind, QStringLiteral("Receipt"),
        [receipt, format] { return std::make_shared<ReceiptDocument>(format(), receipt, PrintMemory::libraryName()); }};
}

}  // namespace

PrintJobDialog* PrintDialogs::labels(QWidget* parent, QList<LabelItem> items)
{
    auto* chooser = new SheetChooser({labelsKind, LabelSheets::labelPresets(), true});
    PrintJob job{labelsKind, QStringLiteral("Labels"), [chooser, items] {
                     return std::make_shared<LabelDocument>(
                         chooser->sheet(), items, PrintMemory::libraryName(), chooser->startAt());
                 }};
    // A problem with the sheet is shown before the count, since no page count makes sense until it
    // is solved.
    auto summary = [chooser, count = int(items.size())] {
        if (!chooser->problem().isEmpty())
            return chooser->problem();
        if (count == 0)
            return QStringLiteral("No copies are chosen.");
        return pagesText(count, "label", "labels", pagesForLabels(chooser->sheet(), count, chooser->startAt()));
    };
    // Repeats the two conditions of the summary: whenever that shows a reason instead of a count,
    // the actions are disabled.
    auto ready = [chooser, count = items.size()] { return count > 0 && chooser->problem().isEmpty(); };
    auto* dialog = new PrintJobDialog({job, summary, ready, [chooser] { chooser->remember(); }}, parent);
    QObject::connect(chooser, &SheetChooser::changed, dialog, &PrintJobDialog::refresh);
    return show(dialog, chooser, labelsKind);
}

PrintJobDialog* PrintDialogs::cards(QWidget* parent, QList<CardItem> cards)
{
    auto* chooser = new SheetChooser({cardsKind, LabelSheets::cardPresets(), false});
    PrintJob job{cardsKind, QStringLiteral("Library cards"), [chooser, cards] {
                     return std::make_shared<CardDocument>(chooser->sheet(), cards, PrintMemory::libraryName());
                 }};
    // Cards have no choice of starting place, so pages are counted from position 1.
    auto summary = [chooser, count = int(cards.size())] {
        return chooser->problem().isEmpty()
            ? pagesText(count, "card", "cards", pagesForLabels(chooser->sheet(), count, 1))
            : chooser->problem();
    };
    auto ready = [chooser, count = cards.size()] { return count > 0 && chooser->problem().isEmpty(); };
    auto* dialog = new PrintJobDialog({job, summary, ready, [chooser] { chooser->remember(); }}, parent);
    QObject::connect(chooser, &SheetChooser::changed, dialog, &PrintJobDialog::refresh);
    return show(dialog, chooser, cardsKind);
}

PrintJobDialog* PrintDialogs::receipt(QWidget* parent, Receipt receipt)
{
    auto* choices = new QWidget;
    auto* format = new QComboBox(choices);
    // Each entry carries its format id as data; that id is what finds the remembered entry, builds
    // the document and is saved.
    for (auto f : {ReceiptDocument::Format::roll58, ReceiptDocument::Format::roll80, ReceiptDocument::Format::a6})
        format->addItem(ReceiptDocument::formatName(f), ReceiptDocument::formatId(f));
    format->setCurrentIndex(format->findData(ReceiptDocument::formatId(receiptFormat())));
    format->setAccessibleName(QStringLiteral("Paper"));
    auto* automatic = new QCheckBox(QStringLiteral("Print a receipt after every patron's batch"), choices);
    automatic->setChecked(PrintMemory::receiptAfterEveryPatron());
    auto* form = new QFormLayout(choices);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(QStringLiteral("Paper"), format);
    form->addRow(automatic);
    // Connected after setChecked, so loading the setting does not write it back. A click is saved
    // at once, even if the window is closed without printing.
    QObject::connect(automatic, &QCheckBox::toggled, automatic, &PrintMemory::setReceiptAfterEveryPatron);

    auto chosen = [format] {
        return ReceiptDocument::formatFromId(format->currentData().toString())
            .value_or(ReceiptDocument::Format::roll80);
    };
    auto summary = [count = receipt.lines.size()] {
        return QStringLiteral("%1 %2 for this patron.")
            .arg(count)
            .arg(count == 1 ? QStringLiteral("item") : QStringLiteral("items"));
    };
    // Unlike the check box, the format is saved only when an action is run, as the dialog's
    // beforeRun step.
    auto keep = [chosen] { PrintMemory::setPaper(receiptsKind, ReceiptDocument::formatId(chosen())); };
    // With no ready function the dialog keeps its actions enabled; a receipt without lines still
    // lays out a heading and totals.
    auto* dialog = new PrintJobDialog({receiptJob(receipt, chosen), summary, nullptr, keep}, parent);
    return show(dialog, choices);
}

// Takes the format from the settings, as there is no combo box to ask here.
void PrintDialogs::printReceiptNow(QWidget* parent, const Receipt& receipt)
{
    PrintActions::printNow(parent, receiptJob(receipt, receiptFormat));
}
