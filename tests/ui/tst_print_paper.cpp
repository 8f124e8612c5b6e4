// Labels, cards and receipts put on paper and read back: each is rendered to PDF, turned into
// pictures by pdftoppm, and its barcodes read by zbarimg, its text by pdftotext.
#include "ui/print/barcode.h"
#include "ui/print/barcode_range.h"
#include "ui/print/card_document.h"
#include "ui/print/label_document.h"
#include "ui/print/page_run.h"
#include "ui/print/print_memory.h"
#include "ui/print/receipt_document.h"

#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// pdftoppm and the conversion from millimetres both use this value and must agree. It makes a
// millimetre about 11.8 pixels and a 63.5 mm label 750 pixels wide.
constexpr int dpi = 300;

// Runs a program to its end and returns its standard output as UTF-8 text. A failing exit code
// does not stop the test; it is only handed back through exitCode when that is given.
QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    // This is also false when the program could not be started, so a missing tool ends the whole
    // test run here, as does one that takes over a minute.
    if (!process.waitForFinished(60000))
        qFatal("%s did not finish", qPrintable(program));
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Barcodes count up from C001000. Odd items get a shelf text and even ones none, so one sheet
// covers labels both with and without it.
QList<LabelItem> copies(int count, const QString& title = QStringLiteral("The Name of the Rose"))
{
    QList<LabelItem> items;
    for (int i = 0; i < count; ++i)
        items.append({QStringLiteral("C%1").arg(1000 + i, 6, 10, QLatin1Char('0')), title,
            i % 2 ? QStringLiteral("Fiction, shelf %1").arg(i) : QString()});
    return items;
}

// What zbarimg reads in `picture`, one text per symbol; empty when it finds none.
QStringList barcodesIn(const QImage& picture, const QString& folder)
{
    const QString file = folder + QStringLiteral("/crop.png");
    picture.save(file);
    int exitCode = 0;
    // --raw leaves out the symbol type before the text and -q the summary, so each line of output
    // is one bare barcode.
    const QString out
        = run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file}, &exitCode);
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QRect pixels(const QRectF& mm)
{
    const double k = dpi / 25.4;
    return QRectF(mm.topLeft() * k, mm.size() * k).toAlignedRect();
}

}  // namespace

// A test passes a document to pdf(), turns a page into a picture with page(), and examines it with
// ink() or barcodesIn(). The helpers reuse fixed file names in m_dir, so a file holds only the
// latest result, while pictures already loaded stay valid.
class PrintPaperTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Prints the whole document in one call, without an event loop, and returns the path. The path
    // is the same each time, so a second call replaces the file that an earlier path names.
    QString pdf(const std::shared_ptr<const PrintDocument>& document, QPointF calibration = {})
    {
        const QString file = m_dir.filePath(QStringLiteral("out.pdf"));
        auto writer = std::make_shared<QPdfWriter>(file);
        PageRun run(document, writer, calibration);
        if (!run.runToEnd())
            qFatal("the PDF could not be begun");
        return file;
    }

    // Page numbers start at 1 here, while paintPage() counts from 0. Equal -f and -l pick one
    // page, and -singlefile keeps its number out of the file name.
    QImage page(const QString& pdfFile, int number = 1)
    {
        const QString prefix = m_dir.filePath(QStringLiteral("page"));
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-png"),
                QStringLiteral("-f"), QString::number(number), QStringLiteral("-l"), QString::number(number),
                QStringLiteral("-singlefile"), pdfFile, prefix});
        // One byte per pixel is what ink() relies on when it indexes a scan line by x.
        return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
    }

    // Returns -1 when pdfinfo prints no page count, which no expected number of pages equals.
    int pdfPages(const QString& pdfFile)
    {
        const QString info = run(QStringLiteral("pdfinfo"), {pdfFile});
        const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

    // pdfinfo gives points, 72 to the inch: 298 points are 298 × 25.4 / 72 = 105.1 mm. Without a
    // match the width is -1, so the width checks fail.
    QSizeF pageSizeMm(const QString& pdfFile)
    {
        const QString info = run(QStringLiteral("pdfinfo"), {pdfFile});
        const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
        return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) * (25.4 / 72) : QSizeF();
    }

    // The bounding box of everything drawn darker than light grey.
    static QRect ink(const QImage& picture, const QRect& within)
    {
        // A null rectangle united with a pixel becomes that pixel, so the box grows from the first
        // dark pixel found and stays empty if there is none.
        QRect box;
        for (int y = within.top(); y <= within.bottom(); ++y) {
            const uchar* line = picture.constScanLine(y);
            for (int x = within.left(); x <= within.right(); ++x)
                if (line[x] < 160)
                    box |= QRect(x, y, 1, 1);
        }
        return box;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void labelsReadBackInSheetOrder_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("startAt");
        QTest::newRow("A4 3x7 from the first") << "a4-3x7" << 1;
        QTest::newRow("A4 3x7 from label 5") << "a4-3x7" << 5;
        QTest::newRow("A4 3x7 last label only") << "a4-3x7" << 21;
        QTest::newRow("A4 5x13 from label 40") << "a4-5x13" << 40;
        QTest::newRow("Letter 3x10 from label 2") << "letter-3x10" << 2;
    }
    void labelsReadBackInSheetOrder()
    {
        QFETCH(QString, sheet);
        QFETCH(int, startAt);
        const LabelSheet labels = *LabelSheets::preset(sheet);
        // Just enough items to fill the sheet from startAt on: from label 5 of 21 that is 17, so a
        // single page is expected.
        const QList<LabelItem> items = copies(labels.labelsPerPage() - startAt + 1);
        const QString file
            = pdf(std::make_shared<LabelDocument>(labels, items, QStringLiteral("Silverbrook"), startAt));
        QCOMPARE(pdfPages(file), 1);
        const QImage picture = page(file);
        // Places count from 0 but startAt from 1. With startAt 5, places 0 to 3 must read as empty
        // and place 4 holds items[4 - 5 + 1], the first. Reading one label at a time catches a
        // barcode in the wrong place.
        for (int place = 0; place < labels.labelsPerPage(); ++place) {
            const QStringList read = barcodesIn(picture.copy(pixels(labels.labelRect(place))), m_dir.path());
            const QStringList expected
                = place < startAt - 1 ? QStringList{} : QStringList{items[place - startAt + 1].barcode};
            QVERIFY2(read == expected,
                qPrintable(QStringLiteral("label %1 read as [%2]").arg(place + 1).arg(read.join(','))));
        }
    }

    void labelInkStaysInsideItsLabel_data()
    {
        QTest::addColumn<QString>("sheet");
        for (const LabelSheet& s : LabelSheets::labelPresets())
            QTest::newRow(qPrintable(s.id)) << s.id;
    }
    void labelInkStaysInsideItsLabel()
    {
        QFETCH(QString, sheet);
        const LabelSheet labels = *LabelSheets::preset(sheet);
        // Long titles, long shelves and the longest barcode a copy can have.
        QList<LabelItem> items;
        for (int i = 0; i < labels.labelsPerPage(); ++i)
            items.append({QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWW%1").arg(i, 4, 10, QLatin1Char('0')),
                QStringLiteral("A Very Long Title About Everything That Ever Happened In The Whole World %1").arg(i),
                QStringLiteral("Reference, second floor, the long shelf by the window %1").arg(i)});
        const QImage picture = page(
            pdf(std::make_shared<LabelDocument>(labels, items, QStringLiteral("The Silverbrook Public Library"), 1)));
        // A copy to wipe clean label by label; painting on it detaches it, so picture keeps its
        // ink for the blank check in the loop.
        QImage outside = picture;
        for (int place = 0; place < labels.labelsPerPage(); ++place) {
            const QRect label = pixels(labels.labelRect(place));
            QVERIFY2(!ink(picture, label).isEmpty(), "a label is blank");
            QPainter blank(&outside);
            // The extra pixel on each side, under 0.1 mm, forgives edges smoothed across the
            // label's border. What stays dark after the loop lies outside every label.
            blank.fillRect(label.adjusted(-1, -1, 1, 1), Qt::white);
        }
        const QRect stray = ink(outside, outside.rect());
        QVERIFY2(stray.isEmpty(),
            qPrintable(QStringLiteral("ink outside every label at %1,%2").arg(stray.x()).arg(stray.y())));
    }

    // A thermal label printer has 203 dots per inch: bars rounded to whole dots still read.
    void labelsReadOnACoarsePrinter()
    {
        const LabelSheet labels = *LabelSheets::preset(QStringLiteral("a4-5x13"));
        // About 7.99 dots per millimetre. The labels are painted straight onto a picture of that
        // resolution, not through a PDF, so the bars have to fit the coarse dots.
        const double dotsPerMm = 203 / 25.4;
        QImage raster((labels.page * dotsPerMm).toSize(), QImage::Format_Grayscale8);
        raster.setDotsPerMeterX(int(dotsPerMm * 1000));
        raster.setDotsPerMeterY(int(dotsPerMm * 1000));
        raster.fill(Qt::white);
        const QList<LabelItem> items = copies(10);
        {
            QPainter painter(&raster);
            LabelDocument(labels, items, QStringLiteral("Silverbrook")).paintPage(painter, 0, {dotsPerMm, {}});
        }
        for (int i = 0; i < items.size(); ++i) {
            const QRectF place = labels.labelRect(i);
            const QRect dots = QRectF(place.topLeft() * dotsPerMm, place.size() * dotsPerMm).toAlignedRect();
            // zbar wants a few pixels per module: the picture is enlarged whole dots at a time.
            const QImage label = raster.copy(dots).scaled(dots.size() * 3);
            QCOMPARE(barcodesIn(label, m_dir.path()), QStringList{items[i].barcode});
        }
    }

    void fiveHundredLabelsMakeTwentyFourPages()
    {
        const LabelSheet labels = *LabelSheets::preset(QStringLiteral("a4-3x7"));
        // 23 full pages hold 23 × 21 = 483 labels; the last 17 need one more. The count is checked
        // both as computed and as found in the PDF.
        QCOMPARE(pagesForLabels(labels, 500, 1), 24);
        const QString file = pdf(std::make_shared<LabelDocument>(labels, copies(500), QStringLiteral("Silverbrook")));
        QCOMPARE(pdfPages(file), 24);
        // The last page holds labels 484..500: 17 of them, in the first places.
        const QImage last = page(file, 24);
        // Place 16 is the seventeenth label and holds C001499, the last of the 500; place 17 after
        // it must have no ink at all.
        QCOMPARE(
            barcodesIn(last.copy(pixels(labels.labelRect(16))), m_dir.path()), QStringList{copies(500).last().barcode});
        QVERIFY(ink(last, pixels(labels.labelRect(17))).isEmpty());
    }

    void calibrationMovesEverythingBy()
    {
        const LabelSheet labels = *LabelSheets::preset(QStringLiteral("a4-3x7"));
        auto document = std::make_shared<LabelDocument>(labels, copies(1), QStringLiteral("Silverbrook"));
        const QRect near = pixels(labels.labelRect(0).adjusted(-10, -10, 10, 10));
        const QRect plain = ink(page(pdf(document)), near);
        const QRect moved = ink(page(pdf(document, {2, -3})), near);
        const double k = dpi / 25.4;
        // 2 mm to the right is 23.6 pixels and 3 mm up is 35.4, a negative change because y grows
        // downward. Each check allows 2 pixels for rounding in the rendering.
        QVERIFY(qAbs(moved.left() - plain.left() - 2 * k) <= 2);
        QVERIFY(qAbs(moved.top() - plain.top() + 3 * k) <= 2);
    }

    void cardsReadBack_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("cards");
        QTest::newRow("one card page") << "card" << 1;
        QTest::newRow("sheet of cards") << "a4-cards-2x5" << 7;
    }
    void cardsReadBack()
    {
        QFETCH(QString, sheet);
        QFETCH(int, cards);
        const LabelSheet cardSheet = *LabelSheets::preset(sheet);
        QList<CardItem> items;
        for (int i = 0; i < cards; ++i)
            items.append(
                {QStringLiteral("P%1").arg(40000 + i), QStringLiteral("Reader Number %1 With A Long Name").arg(i)});
        const QString file = pdf(std::make_shared<CardDocument>(cardSheet, items, QStringLiteral("Silverbrook")));
        // A PDF's page is whole points: within half a millimetre of the card's size.
        QVERIFY(qAbs(pageSizeMm(file).width() - cardSheet.page.width()) < 0.5);
        const QImage picture = page(file);
        for (int i = 0; i < cards; ++i)
            QCOMPARE(
                barcodesIn(picture.copy(pixels(cardSheet.labelRect(i))), m_dir.path()), QStringList{items[i].card});
        // The "-" sends the text to standard output, where run() picks it up.
        const QString text = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        QVERIFY(text.contains(QStringLiteral("Reader Number 0")));
    }

    void receiptsHoldTitlesDueDatesAndFitTheRoll_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<double>("widthMm");
        QTest::newRow("58 mm roll") << int(ReceiptDocument::Format::roll58) << 58.0;
        QTest::newRow("80 mm roll") << int(ReceiptDocument::Format::roll80) << 80.0;
        QTest::newRow("A6") << int(ReceiptDocument::Format::a6) << 105.0;
    }
    void receiptsHoldTitlesDueDatesAndFitTheRoll()
    {
        QFETCH(int, format);
        QFETCH(double, widthMm);
        Receipt receipt{
            Receipt::Kind::checkOut, QStringLiteral("Ada Reader"), QStringLiteral("P000042"), QDate(2027, 1, 3), {}};
        for (int i = 0; i < 30; ++i)
            receipt.lines.append({QStringLiteral("Book %1 of a long series whose titles wrap on a narrow roll").arg(i),
                QStringLiteral("C%1").arg(i), QDate(2027, 1, 17)});
        const auto document = std::make_shared<ReceiptDocument>(
            ReceiptDocument::Format(format), receipt, QStringLiteral("Silverbrook Library"));
        const QString file = pdf(document);
        QVERIFY(qAbs(pageSizeMm(file).width() - widthMm) < 0.5);
        QCOMPARE(pdfPages(file), document->pageCount());
        // Wrapped titles come back with line breaks inside them; simplified() turns each run of
        // white space into one space so that "Book 29 of a long" can match.
        const QString text = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).simplified();
        for (const QString& expected : {QStringLiteral("Silverbrook Library"), QStringLiteral("Check-out receipt"),
                 QStringLiteral("2027-01-03"), QStringLiteral("Ada Reader"), QStringLiteral("Book 29 of a long"),
                 QStringLiteral("Due 2027-01-17"), QStringLiteral("30 items checked out")})
            QVERIFY2(text.contains(expected), qPrintable(expected));
        // Every word of every page lies inside the paper's margins.
        for (int p = 1; p <= document->pageCount(); ++p) {
            const QImage picture = page(file, p);
            const QRect drawn = ink(picture, picture.rect());
            // Ink in the last column or row of pixels would mean that something runs off the
            // paper.
            QVERIFY(drawn.left() >= 0 && drawn.right() < picture.width() - 1);
            QVERIFY(drawn.bottom() < picture.height() - 1);
        }
    }

    void sheetsCheckAndKeep_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::newRow("preset") << LabelSheets::preset(QStringLiteral("a4-5x13"))->toText() << true;
        QTest::newRow("custom") << QStringLiteral("custom;100;150;2;3;45;40;3;4;2;1") << true;
        // This row and the next two change one field of the readable custom row each: 2 becomes 3,
        // 3 becomes 0, 100 becomes a letter.
        QTest::newRow("too wide") << QStringLiteral("custom;100;150;3;3;45;40;3;4;2;1") << false;
        QTest::newRow("no rows") << QStringLiteral("custom;100;150;2;0;45;40;3;4;2;1") << false;
        QTest::newRow("not numbers") << QStringLiteral("custom;a;150;2;3;45;40;3;4;2;1") << false;
        QTest::newRow("short") << QStringLiteral("custom;100") << false;
    }
    void sheetsCheckAndKeep()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        const auto sheet = LabelSheet::fromText(text);
        QCOMPARE(sheet.has_value(), readable);
        // A sheet that was read must survive being written and read again with nothing lost.
        if (sheet)
            QCOMPARE(LabelSheet::fromText(sheet->toText()), sheet);
    }

    void calibrationIsKeptPerPrinter()
    {
        // A slash separates groups in Qt's settings keys, so a printer name containing one must
        // still keep its own offset, and "Office" alone must have none.
        PrintMemory::setCalibration(QStringLiteral("Office/Brother QL"), {1.5, -0.5});
        PrintMemory::setCalibration(QStringLiteral("Desk printer"), {0, 2});
        QCOMPARE(PrintMemory::calibration(QStringLiteral("Office/Brother QL")), QPointF(1.5, -0.5));
        QCOMPARE(PrintMemory::calibration(QStringLiteral("Desk printer")), QPointF(0, 2));
        QCOMPARE(PrintMemory::calibration(QStringLiteral("Office")), QPointF());
    }

    void barcodeRanges_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<bool>("inside");
        QTest::newRow("inside") << "C000100"
                                << "C000150"
                                << "C000120" << true;
        QTest::newRow("both ends") << "C000100"
                                   << "C000150"
                                   << "C000150" << true;
        QTest::newRow("past the end") << "C000100"
                                      << "C000150"
                                      << "C000151" << false;
        // As text C99 sorts after C100; by number 99 lies between 1 and 100.
        QTest::newRow("by number, not text") << "C1"
                                             << "C100"
                                             << "C99" << true;
        // The ends may come in either order and letter case is ignored, so 101 is found between
        // 100 and 150.
        QTest::newRow("ends reversed, any case") << "c000150"
                                                 << "C000100"
                                                 << "c000101" << true;
        QTest::newRow("other letters") << "C000100"
                                       << "C000150"
                                       << "P000120" << false;
        QTest::newRow("no number") << "C000100"
                                   << "C000150"
                                   << "C" << false;
    }
    void barcodeRanges()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, barcode);
        QFETCH(bool, inside);
        const auto range = BarcodeRange::between(from, to);
        // The range must exist before it is used below. Ends with different letters, or one
        // without a number, give none.
        QVERIFY(range);
        QCOMPARE(range->contains(barcode), inside);
        QVERIFY(!BarcodeRange::between(QStringLiteral("C1"), QStringLiteral("P9")));
        QVERIFY(!BarcodeRange::between(QStringLiteral("C1"), QStringLiteral("CX")));
    }

    void aBarcodeThatCannotBeEncodedSaysSo()
    {
        QVERIFY(!Code128::encode(QString()).isValid());
        // The 200 digits before the last character do not yield a partial barcode: the result is
        // invalid as a whole and carries an error text.
        const Code128 code = Code128::encode(QString(200, QLatin1Char('9')) + QStringLiteral("é"));
        QVERIFY(!code.isValid());
        QVERIFY(!code.error.isEmpty());
    }
};

QTEST_MAIN(PrintPaperTest)
#include "tst_print_paper.moc"
