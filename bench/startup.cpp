// Process start to first painted window: the client's home screen against an
// empty frameless Qt window of the same size. The parent runs each as a child
// process many times and reports medians and their ratio.
//
//   bench_startup [runs]            (QT_QPA_PLATFORM decides where windows go)
#include "app/my_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Reports the first paint of a window and ends the process.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            std::puts("painted");
            std::fflush(stdout);
            std::_Exit(0);
        }
        return QObject::eventFilter(watched, event);
    }
};

int child(int argc, char** argv, bool client)
{
    QApplication app(argc, argv);
    FirstPaint probe;
    if (client) {
        auto* window = new MyApp;
        window->installEventFilter(&probe);
        window->showCentred();
    } else {
        auto* window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window->setStyleSheet(QStringLiteral("background: #111827;"));
        window->resize(1280, 800);
        window->installEventFilter(&probe);
        window->show();
    }
    return app.exec();
}

double medianMs(const QString& self, const QString& variant, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        QElapsedTimer clock;
        clock.start();
        process.start(self, {QStringLiteral("--child"), variant});
        process.waitForFinished(30000);
        if (!process.readAllStandardOutput().contains("painted")) {
            std::fprintf(stderr, "%s run %d did not paint\n", qPrintable(variant), i);
            continue;
        }
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string_view(argv[1]) == "--child")
        return child(argc, argv, std::string_view(argv[2]) == "client");

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
    const QString self = QCoreApplication::applicationFilePath();
    const double empty = medianMs(self, QStringLiteral("empty"), runs);
    const double client = medianMs(self, QStringLiteral("client"), runs);
    std::printf("empty frameless window  %.1f ms (median of %d)\n", empty, runs);
    std::printf("client home screen      %.1f ms (median of %d)\n", client, runs);
    std::printf("ratio                   %.2fx (budget 1.5x)\n", empty > 0 ? client / empty : 0.0);
    return 0;
}
