#pragma once

// What the list-output tests share: dialogs that answer at once, and a CSV file read back.
#include "ui/list_output/list_output_dialogs.h"

#include <QList>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QString>
#include <QStringList>

// Answers every question at once, as a person choosing these files would.
class AnsweringDialogs : public ListOutputDialogs {
public:
    QString file;
    bool byteOrderMark = true;
    void askCsvFile(QWidget*, const QString&, std::function<void(QString, bool)> then) override
    {
        then(file, byteOrderMark);
    }
    void askPdfFile(QWidget*, const QString&, std::function<void(QString)> then) override { then(file); }
    // The print dialog: notes the paper it opened with, then picks Letter and prints into `file`.
    QPageSize::PageSizeId paperOffered = QPageSize::Custom;
    void askPrinter(QWidget*, QPrinter& printer, std::function<void(bool)> then) override
    {
        paperOffered = printer.pageLayout().pageSize().id();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        then(true);
    }
};

// A CSV file's records, its quoting undone (enough of RFC 4180 for the tests).
inline QList<QStringList> readCsv(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> records{{}};
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                field += c, ++i;
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            records.last().append(field), field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            records.last().append(field), field.clear();
            records.append(QStringList());
            ++i;
        } else {
            field += c;
        }
    }
    if (records.last().isEmpty())
        records.removeLast();
    return records;
}

// The text of a PDF file as pdftotext reads it; empty when it cannot.
inline QString pdfText(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}
