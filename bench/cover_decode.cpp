// One cover file decoded to the size a grid card draws it, many times over: the
// median time, and the process's peak resident memory (the file's bytes included).
//
//   bench_cover_decode <picture> [width height]     (203 x 250 device pixels unless told)
#include "ui/pictures/image_store.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <picture> [width height]\n", argv[0]);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray bytes = file.readAll();
    const QSize size(argc > 3 ? std::atoi(argv[2]) : 203, argc > 3 ? std::atoi(argv[3]) : 250);
    std::vector<double> ms;
    QImage kept;  // as the loader keeps its read buffer between pictures
    for (int i = 0; i < 100; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QImage cover = ImageStore::decode(bytes, size, ImageStore::Fit::Cover, kept);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (cover.isNull()) {
            std::fprintf(stderr, "%s does not decode\n", argv[1]);
            return 1;
        }
    }
    std::sort(ms.begin(), ms.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s at %dx%d: median %.2f ms, 90th percentile %.2f ms, peak resident %.1f MB\n", argv[1], size.width(),
        size.height(), ms[ms.size() / 2], ms[ms.size() * 9 / 10], double(usage.ru_maxrss) / 1024);
    return 0;
}
