// The import window and the lists' "Import CSV…" at the three window sizes people use,
// against the real service with its demo library, saved as pictures for a person to
// look at (out/<width>x<height>/…png). Run under Xvfb; not a test.
#include "journey.h"
#include "ui/pages/admin/import/import_window.h"
#include "ui/pages/admin/list/admin_list_page.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

// Signs in once, then visits the Books and the Users list, each at three window sizes. The import
// window is opened only for Books. Pictures go into one folder per size, so the same file name can
// be compared across sizes.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("import-tour"));
    out.mkpath(QStringLiteral("."));
    const QString csv = out.filePath(QStringLiteral("sample.csv"));
    {
        // The inner block closes the file, so the rows are on disk before the import window opens
        // it.
        QFile file(csv);
        file.open(QIODevice::WriteOnly);
        // Semicolons separate the fields, so the quotes keep "Essays; Letters" one field. The
        // digits 978030640615, weighted 1 and 3 in turn, add up to 93, which makes the check digit
        // 7: the first row is right, and the second, ending in 8, is wrong.
        file.write("Title;ISBN;Author;Publisher;Genre;Year;Barcodes;Shelf;Notes\r\n"
                   "Lantern Ledger;978-0-306-40615-7;Ida Inkwell;Quay Press;Essays;2001;TOUR-1;B4;first\r\n"
                   "Crooked Number;9780306406158;Ida Inkwell;Quay Press;Essays;2002;;B4;bad check digit\r\n"
                   "Second Lantern;;Ida Inkwell;;\"Essays; Letters\";2004;TOUR-2;B5;two categories\r\n"
                   "A Very Long Title That Goes On And On Past Any Column Width;;Somebody Else;Quay Press;Essays;"
                   "1999;;C1;long\r\n");
    }
    journey::Journey trip(journey::laptop);
    trip.signInAsAdmin();
    for (const QString& list : {QStringLiteral("Books"), QStringLiteral("Users")}) {
        // The second list would otherwise start at the smallest size, where the first one ended.
        trip.resize(journey::laptop);  // the sidebar shows its items
        QTest::qWait(300);
        trip.clickSidebar(list);
        QTest::qWait(1500);
        AdminListPage* page = trip.listPage();
        for (const QSize size : {journey::wide, journey::laptop, journey::smallest()}) {
            trip.resize(size);
            QTest::qWait(500);
            const QString folder = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            out.mkpath(folder);
            trip.app().grab().save(out.filePath(folder + QStringLiteral("/list-") + list + QStringLiteral(".png")));
            if (list != QLatin1String("Books"))
                continue;
            page->openImport();
            ImportWindow* window = page->importWindow();
            // At most nine tenths of the main window: 1920x1080 gives 1100x780, and 1280x800 gives
            // 1100x720.
            window->resize(std::min(1100, size.width() * 9 / 10), std::min(780, size.height() * 9 / 10));
            QTest::qWaitForWindowExposed(window);
            QTest::qWait(300);
            window->grab().save(out.filePath(folder + QStringLiteral("/import-empty.png")));
            window->openFile(csv);
            QTest::qWait(300);
            window->grab().save(out.filePath(folder + QStringLiteral("/import-file.png")));
            // The spy must be connected before the run starts. The wait keeps the event loop
            // turning for up to 20 seconds, and the picture is taken either way.
            QSignalSpy ended(window, &ImportWindow::runEnded);
            window->startDryRun();
            ended.wait(20000);
            QTest::qWait(300);
            window->grab().save(out.filePath(folder + QStringLiteral("/import-dry-run.png")));
            // The report below, scrolled to as a person would.
            if (auto* scroll = window->findChild<QScrollArea*>()) {
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                QTest::qWait(200);
                window->grab().save(out.filePath(folder + QStringLiteral("/import-dry-run-scrolled.png")));
            }
            // Closed here so that the next size starts again from openImport().
            window->close();
            QTest::qWait(300);
        }
    }
    return 0;
}
