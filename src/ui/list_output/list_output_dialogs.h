#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QPrinter;
class QWidget;

// Qt's save dialog, not blocking: `then` gets the chosen path, or an empty one when the
// dialog closed without one; exactly one answer, whichever way it closes.
void askSaveFile(QWidget* parent, const QString& title, const QString& suggested, const QStringList& filters,
    const QString& suffix, std::function<void(QString)> then);

// The windows a list's export and printing ask through: where to save, which printer,
// the preview. None of them blocks: each answers through `then`. Tests put in their own.
class ListOutputDialogs {
public:
    virtual ~ListOutputDialogs() = default;

    // Where to save a CSV file, and whether it starts with a byte-order mark; an empty
    // path when the user cancelled.
    virtual void askCsvFile(QWidget* parent, const QString& suggested, std::function<void(QString, bool)> then);
    // Where to save a PDF file; empty when cancelled.
    virtual void askPdfFile(QWidget* parent, const QString& suggested, std::function<void(QString)> then);
    // Qt's print dialog for `printer`; true when the user asked to print.
    virtual void askPrinter(QWidget* parent, QPrinter& printer, std::function<void(bool)> then);
    // Qt's print preview of `printer`'s pages, made by `paint` (which it may call more than once).
    virtual void preview(QWidget* parent, QPrinter& printer, std::function<void(QPrinter&)> paint);
};
