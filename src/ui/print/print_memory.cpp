/*
 * Keeps print choices in QSettings, opened anew in each call with nothing cached, so a stored
 * value is what the next read returns. Default-constructed QSettings relies on the application's
 * organisation and application names being set beforehand.
 */
#include "print_memory.h"

#include <QSettings>

namespace {

// For example, "labels" and "printer" give "print/labels/printer".
QString jobKey(const QString& kind, const char* what)
{
    return QStringLiteral("print/%1/%2").arg(kind, QLatin1String(what));
}

// Printer names may hold '/' and other characters QSettings reads as groups.
QString printerKey(const QString& printerName)
{
    // Hex of the UTF-8 bytes leaves only digits and letters: "A/B" becomes "412f42", one group and
    // not two.
    return QStringLiteral("print/calibration/") + QString::fromLatin1(printerName.toUtf8().toHex());
}

}  // namespace

QString PrintMemory::printer(const QString& kind)
{
    return QSettings().value(jobKey(kind, "printer")).toString();
}

void PrintMemory::setPrinter(const QString& kind, const QString& printerName)
{
    QSettings().setValue(jobKey(kind, "printer"), printerName);
}

QString PrintMemory::paper(const QString& kind)
{
    return QSettings().value(jobKey(kind, "paper")).toString();
}

void PrintMemory::setPaper(const QString& kind, const QString& paper)
{
    QSettings().setValue(jobKey(kind, "paper"), paper);
}

// A printer that was never calibrated gets an offset of 0, 0, and so does an empty name.
QPointF PrintMemory::calibration(const QString& printerName)
{
    if (printerName.isEmpty())
        return {};
    const QSettings settings;
    return {settings.value(printerKey(printerName) + QStringLiteral("/x"), 0.0).toDouble(),
        settings.value(printerKey(printerName) + QStringLiteral("/y"), 0.0).toDouble()};
}

void PrintMemory::setCalibration(const QString& printerName, QPointF offsetMm)
{
    // Without a name there is no printer to tell apart, and all such offsets would share one key.
    if (printerName.isEmpty())
        return;
    QSettings settings;
    settings.setValue(printerKey(printerName) + QStringLiteral("/x"), offsetMm.x());
    settings.setValue(printerKey(printerName) + QStringLiteral("/y"), offsetMm.y());
}

bool PrintMemory::receiptAfterEveryPatron()
{
    return QSettings().value(QStringLiteral("print/receipts/auto")).toBool();
}

void PrintMemory::setReceiptAfterEveryPatron(bool on)
{
    QSettings().setValue(QStringLiteral("print/receipts/auto"), on);
}

// A blank name falls back to the default here, on reading, so clearing the field in the print
// window brings the default back.
QString PrintMemory::libraryName()
{
    const QString name = QSettings().value(QStringLiteral("print/libraryName")).toString().trimmed();
    return name.isEmpty() ? QStringLiteral("Silverbrook Library") : name;
}

void PrintMemory::setLibraryName(const QString& name)
{
    QSettings().setValue(QStringLiteral("print/libraryName"), name.trimmed());
}
