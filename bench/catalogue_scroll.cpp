// Scrolling the home screen's grid through 1000 loaded books, each with its own
// cover, and the process's resident memory once all of them have been shown; beside
// an empty Qt window's memory in a process of its own.
//
//   bench_catalogue_scroll            (QT_QPA_PLATFORM decides where windows go)
//
// The window talks to two fake services on 127.0.0.1: one serves 50 pages of 20
// books, the other a 300 × 450 PNG for every cover address.
#include "app/my_app.h"
#include "fake_server.h"
#include "frame_clock.h"
#include "resident_memory.h"
#include "routes/router.h"
#include "ui/catalogue/book_grid_view.h"
#include "ui/pages/user/home/home.h"
#include "ui/pictures/image_store.h"
#include "ui/pictures/picture_memory.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int pages = 50;
constexpr int perPage = 20;
constexpr int frameStep = 60;  // pixels per frame, a brisk wheel scroll

QByteArray coverPng()
{
    QImage image(300, 450, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

QByteArray page(int n, const QUrl& covers)
{
    QByteArray list;
    for (int i = 0; i < perPage; ++i) {
        const int id = (n - 1) * perPage + i + 1;
        const QByteArray cover = covers.resolved(QUrl(QStringLiteral("/storage/covers/%1.png").arg(id))).toEncoded();
        list += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(id)
            + R"(,"title":"A book with a title long enough to take two lines )" + QByteArray::number(id)
            + R"(","slug":"b-)" + QByteArray::number(id) + R"(","thumbnail":")" + cover + R"("})";
    }
    return R"({"data":{"current_page":)" + QByteArray::number(n) + R"(,"total_page":)" + QByteArray::number(pages)
        + R"(,"total_records":)" + QByteArray::number(pages * perPage) + R"(,"data":[)" + list + "]}}";
}

struct Frames {
    std::vector<double> ms;  // wall clock
    std::vector<double> cpuMs;  // the UI thread's own CPU time
    static void line(const char* name, const char* clock, std::vector<double> sorted)
    {
        std::sort(sorted.begin(), sorted.end());
        const auto at = [&](double q) { return sorted.empty() ? 0 : sorted[size_t(q * (sorted.size() - 1))]; };
        std::printf("%-34s %-4s frames %4zu  median %6.2f ms  p99 %6.2f ms  max %6.2f ms\n", name, clock, sorted.size(),
            at(0.5), at(0.99), sorted.empty() ? 0 : sorted.back());
    }
    void report(const char* name) const
    {
        line(name, "wall", ms);
        line(name, "cpu", cpuMs);
    }
};

// One pass over the whole column, one frame per step: the scroll, the paint, and
// whatever arrived meanwhile (replies, decoded covers), all on the UI thread.
Frames scrollThrough(BookGridView* grid, bool down)
{
    Frames frames;
    QScrollBar* bar = grid->verticalScrollBar();
    const int end = bar->maximum();
    for (int offset = down ? 0 : end; down ? offset <= end : offset >= 0; offset += down ? frameStep : -frameStep) {
        const FrameClock clock;
        bar->setValue(offset);
        grid->viewport()->repaint();
        QCoreApplication::processEvents();
        frames.ms.push_back(clock.wallMs());
        frames.cpuMs.push_back(clock.cpuMs());
    }
    return frames;
}

int emptyWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.resize(1280, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QTest::qWait(500);
    std::printf("%.1f\n", residentMb());
    return 0;
}

int grid(int argc, char** argv)
{
    keepLargeBlocksOutOfTheHeap();  // as the program's main() does
    QApplication app(argc, argv);
    QTemporaryDir cacheHome;
    qputenv("XDG_CACHE_HOME", cacheHome.path().toLocal8Bit());
    FakeServer api;
    FakeServer covers;
    covers.setDefaultReply(ScriptedReply{.contentType = "image/png", .body = coverPng()});
    for (int n = 1; n <= pages; ++n)
        api.enqueue(ScriptedReply::json(200, page(n, covers.apiRoot())));

    ServiceSettings settings;
    settings.baseUrl = api.apiRoot();
    MyApp window(settings);
    window.resize(1280, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    const double shownMb = residentMb();
    auto* home = qobject_cast<Home*>(window.router().currentScreen());
    BookGridView* view = home->grid();
    QElapsedTimer loading;
    loading.start();
    while (view->books().size() < size_t(pages * perPage) && loading.elapsed() < 120000) {
        QScrollBar* bar = view->verticalScrollBar();
        if (bar->value() != bar->maximum())
            bar->setValue(bar->maximum());
        QTest::qWait(5);
    }
    std::printf(
        "books listed                      %zu (in %.1f s)\n", view->books().size(), loading.elapsed() / 1000.0);

    scrollThrough(view, false);  // back to the top; warms nothing in particular
    const Frames cold = scrollThrough(view, true);
    // Let the last covers arrive, then the same pass again over held or cached covers.
    QTest::qWait(1000);
    const Frames warm = scrollThrough(view, false);
    cold.report("first pass (covers loading)");
    warm.report("second pass (covers cached)");
    std::printf("cover requests                    %d\n", covers.requestCount());
    std::printf("decoded covers held               %d (%.1f MB)\n", window.images().picturesHeld(),
        double(window.images().memoryBytesHeld()) / 1048576.0);
    std::printf("resident, window shown            %.1f MB\n", shownMb);
    std::printf("resident, 1000 books and covers   %.1f MB (right after the passes)\n", residentMb());
    QTest::qWait(3000);  // the image store returns freed memory once its burst is over
    std::printf("resident, 1000 books and covers   %.1f MB (3 s later)\n", residentMb());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string_view(argv[1]) == "--empty")
        return emptyWindow(argc, argv);
    if (argc >= 2 && std::string_view(argv[1]) == "--grid")
        return grid(argc, argv);
    QCoreApplication app(argc, argv);
    QProcess empty;
    empty.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--empty")});
    empty.waitForFinished(60000);
    const QByteArray emptyMb = empty.readAllStandardOutput().trimmed();
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--grid")});
    run.waitForFinished(300000);
    std::printf("resident, empty Qt window         %s MB\n", emptyMb.constData());
    return run.exitCode();
}
