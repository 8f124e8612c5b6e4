// 500 copy labels (A4 3 × 7, 24 pages) painted to a PDF: wall time of the run and the process's
// peak resident memory, over a few runs. Usage: bench_print_labels [runs] [labels]
#include "ui/print/label_document.h"
#include "ui/print/page_run.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

// Linux gives ru_maxrss in KiB and as a high-water mark: it never falls, so a later reading can
// only equal or exceed an earlier one.
long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    const int count = argc > 2 ? std::atoi(argv[2]) : 500;
    QList<LabelItem> items;
    // The shelf text repeats after 40 labels: item 40 reads F-0 again, while its code, C100040, is
    // its own.
    for (int i = 0; i < count; ++i)
        items.append({QStringLiteral("C%1").arg(100000 + i), QStringLiteral("The Name of the Rose, volume %1").arg(i),
            QStringLiteral("Fiction F-%1").arg(i % 40)});
    const LabelSheet sheet = *LabelSheets::preset(QStringLiteral("a4-3x7"));
    // Read once the items and the sheet exist, so they count in the figure before the first run.
    const long before = peakKiB();
    QTemporaryDir dir;
    for (int run = 0; run < runs; ++run) {
        const QString file = dir.filePath(QStringLiteral("labels.pdf"));
        auto document = std::make_shared<LabelDocument>(sheet, items, QStringLiteral("Silverbrook Library"));
        // Started after the document is made: the time covers the PageRun, the writer and the
        // painting, not the document's constructor.
        QElapsedTimer timer;
        timer.start();
        PageRun pages(document, std::make_shared<QPdfWriter>(file));
        if (!pages.runToEnd())
            return 1;
        std::printf("run %d: %d labels, %d pages, %.1f ms, %lld KiB of PDF\n", run + 1, count, pages.pageCount(),
            timer.nsecsElapsed() / 1e6, QFileInfo(file).size() / 1024);
    }
    std::printf("peak resident memory: %ld KiB (%ld KiB before the first run)\n", peakKiB(), before);
    return 0;
}
