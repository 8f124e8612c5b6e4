// The print windows: sheet choices kept from one run to the next, a sheet that cannot be printed
// said and refused, long runs painted without blocking, and failures said rather than dropped.
#include "ui/print/calibration_fields.h"
#include "ui/print/desk_receipt.h"
#include "ui/print/label_document.h"
#include "ui/print/page_run.h"
#include "ui/print/print_actions.h"
#include "ui/print/print_dialogs.h"
#include "ui/print/print_job_dialog.h"
#include "ui/print/print_memory.h"
#include "ui/print/sheet_chooser.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Makes `count` labels with barcodes from C000000 upward, padded to six digits, and leaves the
// third text empty.
QList<LabelItem> copies(int count)
{
    QList<LabelItem> items;
    for (int i = 0; i < count; ++i)
        items.append({QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("Title %1").arg(i), {}});
    return items;
}

}  // namespace

// Each private slot is a test that Qt Test calls itself, and a slot ending in _data supplies the
// rows for its namesake. The tests change the widgets as a user would, then read back labels,
// stored values or signals.
class PrintDialogsTest : public QObject {
    Q_OBJECT
    QWidget m_window;

private Q_SLOTS:
    // Runs before each test and each data row. Sheet choices and printer offsets outlive the
    // objects that set them, so a leftover would change the defaults that another test expects,
    // such as a4-3x7.
    void init() { QSettings().clear(); }

    void theChosenSheetIsKeptForTheNextRun()
    {
        {
            // The chooser lives in its own block so that it is gone before the second one is
            // built; the kept choice can then come only from storage.
            SheetChooser chooser({QStringLiteral("labels"), LabelSheets::labelPresets(), true});
            QCOMPARE(chooser.sheet().id, QStringLiteral("a4-3x7"));
            QCOMPARE(chooser.presetBox()->currentText(), QStringLiteral("A4, 3 × 7 labels, 63.5 × 38.1 mm"));
            chooser.presetBox()->setCurrentIndex(chooser.presetBox()->findData(QStringLiteral("a4-5x13")));
            // The highest start position follows the chosen sheet: 5 × 13 = 65 labels, so a run
            // can begin at 65.
            QCOMPARE(chooser.startAtBox()->maximum(), 65);
            chooser.remember();
        }
        SheetChooser again({QStringLiteral("labels"), LabelSheets::labelPresets(), true});
        QCOMPARE(again.sheet().id, QStringLiteral("a4-5x13"));
        // Cards keep their own choice.
        SheetChooser cards({QStringLiteral("cards"), LabelSheets::cardPresets(), false});
        QCOMPARE(cards.sheet().id, QStringLiteral("card"));
    }

    void aCustomSheetThatDoesNotFitCannotBePrinted()
    {
        PrintJobDialog* dialog = PrintDialogs::labels(&m_window, copies(30));
        auto* chooser = dialog->findChild<SheetChooser*>();
        QVERIFY(chooser);
        // A sheet holds 3 × 7 = 21, so 30 labels take one full page and 9 on a second.
        QCOMPARE(dialog->summaryLabel()->text(), QStringLiteral("30 labels on 2 pages"));
        chooser->presetBox()->setCurrentIndex(chooser->presetBox()->count() - 1);  // custom, from the preset
        QSpinBox* columns = nullptr;
        // The spin box is found by its accessible name; the check after the loop stops the test if
        // none matches.
        for (auto* box : chooser->findChildren<QSpinBox*>())
            if (box->accessibleName() == QStringLiteral("Columns"))
                columns = box;
        QVERIFY(columns);
        columns->setValue(4);  // four 63.5 mm labels on 210 mm
        QVERIFY(dialog->summaryLabel()->text().contains(QStringLiteral("wide")));
        QVERIFY(!dialog->printButton()->isEnabled());
        QVERIFY(!dialog->pdfButton()->isEnabled());
        // A sheet that fits again must enable printing without reopening the dialog. Two columns
        // of seven rows hold 14, so 30 labels need 14 + 14 + 2, three pages.
        columns->setValue(2);
        QCOMPARE(dialog->summaryLabel()->text(), QStringLiteral("30 labels on 3 pages"));
        QVERIFY(dialog->printButton()->isEnabled());
        // Every button takes the program's look, the Close of the button box too.
        for (const QPushButton* button : dialog->findChildren<QPushButton*>())
            QVERIFY2(!button->property("role").toString().isEmpty(), qPrintable(button->text()));
        dialog->close();
    }

    void theOffsetIsKeptForTheJobsPrinter()
    {
        // Both values are stored before the dialog is made, so the fields can only show them by
        // reading the memory for this job's printer.
        PrintMemory::setPrinter(QStringLiteral("labels"), QStringLiteral("Label printer"));
        PrintMemory::setCalibration(QStringLiteral("Label printer"), {0.5, 0});
        PrintJobDialog* dialog = PrintDialogs::labels(&m_window, copies(3));
        auto* fields = dialog->findChild<CalibrationFields*>();
        QVERIFY(fields);
        QCOMPARE(fields->printerName(), QStringLiteral("Label printer"));
        QCOMPARE(fields->rightBox()->value(), 0.5);
        // Changing one box must store the offset at once, with no printing or closing, and must
        // keep the other axis at 0.5.
        fields->downBox()->setValue(-1.5);
        QCOMPARE(PrintMemory::calibration(QStringLiteral("Label printer")), QPointF(0.5, -1.5));
        // Another kind's printer keeps its own.
        QCOMPARE(PrintMemory::calibration(QStringLiteral("Card printer")), QPointF());
        dialog->close();
    }

    // A batch's receipt from the desk's lines, oldest last as the desk keeps them.
    void aBatchReceiptFollowsWhatTheDeskDid()
    {
        const QDate due(2027, 1, 17);
        auto line = [](DeskLine::Kind kind, const char* code, const char* patron, std::optional<QDate> when = {}) {
            DeskLine l;
            l.kind = kind;
            l.code = QString::fromLatin1(code);
            l.title = QStringLiteral("Title ") + l.code;
            l.patron = QString::fromLatin1(patron);
            l.due = when;
            return l;
        };
        using K = DeskLine::Kind;
        const std::vector<DeskLine> newestFirst{
            line(K::Undone, "C3", "Ada", due),  // a check-in taken back: out again
            line(K::CheckedIn, "C3", "Ada"),
            line(K::CheckedIn, "C9", "Bob"),  // another reader's book came back meanwhile
            line(K::CheckedIn, "c2", "Ada"),  // scanned in lower case
            line(K::Refused, "C4", "Ada"),
            line(K::CheckedOut, "C2", "Ada", due),
            line(K::CheckedOut, "C1", "Ada", due),
        };
        // Taken from oldest to newest: C1 and C2 go out, C4 is refused and leaves no line, c2
        // comes back and replaces C2 in its place, Bob's C9 is skipped, and C3 is returned and
        // then undone, so it counts as out with its due date.
        const Receipt receipt = receiptOfBatch(newestFirst, QStringLiteral("Ada"), QStringLiteral("P7"), due);
        // This mix of loans and a return counts as a check-out; the second receipt below holds
        // only a return and becomes a check-in.
        QCOMPARE(receipt.kind, Receipt::Kind::checkOut);
        const QList<Receipt::Line> expected{{QStringLiteral("Title C1"), QStringLiteral("C1"), due, false},
            {QStringLiteral("Title c2"), QStringLiteral("c2"), QDate(), true},
            {QStringLiteral("Title C3"), QStringLiteral("C3"), due, false}};
        QCOMPARE(receipt.lines, expected);
        const Receipt returnsOnly
            = receiptOfBatch({line(K::CheckedIn, "C5", "Ada")}, QStringLiteral("Ada"), QString(), due);
        QCOMPARE(returnsOnly.kind, Receipt::Kind::checkIn);
    }

    void aLongRunLeavesTheEventLoopRunning()
    {
        QTemporaryDir dir;
        auto document = std::make_shared<LabelDocument>(
            *LabelSheets::preset(QStringLiteral("a4-3x7")), copies(500), QStringLiteral("Silverbrook"));
        PageRun run(document, std::make_shared<QPdfWriter>(dir.filePath(QStringLiteral("labels.pdf"))));
        QSignalSpy progress(&run, &PageRun::progress);
        QSignalSpy finished(&run, &PageRun::finished);
        QVERIFY(run.start());
        QVERIFY(finished.isEmpty());  // nothing painted before the event loop runs
        // wait() needs a signal emitted after it is called, which the check above makes sure is
        // still to come.
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().at(0).toBool(), true);
        // 500 labels at 21 a page fill 23 pages and part of a 24th.
        QCOMPARE(progress.last().at(0).toInt(), 24);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("labels.pdf"))).size() > 0);
    }

    void aCancelledRunSaysSo()
    {
        QTemporaryDir dir;
        auto document = std::make_shared<LabelDocument>(
            *LabelSheets::preset(QStringLiteral("a4-3x7")), copies(500), QStringLiteral("Silverbrook"));
        PageRun run(document, std::make_shared<QPdfWriter>(dir.filePath(QStringLiteral("labels.pdf"))));
        QSignalSpy finished(&run, &PageRun::finished);
        QVERIFY(run.start());
        run.cancel();
        // No event loop has run since start(), so cancel() itself must have emitted finished, and
        // only once.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).toBool(), false);
        QCOMPARE(finished.first().at(1).toString(), QStringLiteral("Printing was cancelled."));
    }

    // A PDF that cannot be written says why, in a box; nothing fails silently.
    void aPdfThatCannotBeMadeIsSaid_data()
    {
        QTest::addColumn<int>("labels");
        QTest::addColumn<QString>("file");  // a relative one lies in a fresh folder
        QTest::addColumn<QString>("message");
        QTest::newRow("folder that does not exist")
            << 3 << QStringLiteral("/nonexistent-folder/labels.pdf")
            << QStringLiteral("The printer or the file could not be opened for writing.");
        // This path can be written, so the message must come from the empty document.
        QTest::newRow("no labels") << 0 << QStringLiteral("labels.pdf") << QStringLiteral("There is nothing to print.");
    }
    void aPdfThatCannotBeMadeIsSaid()
    {
        QFETCH(int, labels);
        QFETCH(QString, file);
        QFETCH(QString, message);
        QString said;
        QString buttonRole;
        // The timer is set before writePdf because a message box may run its own event loop and
        // hold up the call; the timer then fires inside it and closes the box. If the call returns
        // first, QTRY_COMPARE runs the events.
        QTimer::singleShot(0, this, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(top)) {
                    said = box->text();
                    buttonRole = box->button(QMessageBox::Ok)->property("role").toString();
                    box->accept();
                }
        });
        // The job carries a function that builds the document; labels is captured by value, so the
        // function does not depend on this frame.
        const PrintJob job{QStringLiteral("labels"), QStringLiteral("Labels"), [labels] {
                               return std::make_shared<LabelDocument>(*LabelSheets::preset(QStringLiteral("a4-3x7")),
                                   copies(labels), QStringLiteral("Silverbrook"));
                           }};
        QTemporaryDir dir;
        PrintActions::writePdf(&m_window, job, QDir::isAbsolutePath(file) ? file : dir.filePath(file));
        QTRY_COMPARE(said, message);
        QCOMPARE(buttonRole, QStringLiteral("neutral"));
    }
};

QTEST_MAIN(PrintDialogsTest)
#include "tst_print_dialogs.moc"
