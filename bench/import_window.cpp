// The import window with 10 000 books, against the reference service started here
// (demo library, SQLite in a temporary folder): the file read and previewed, the dry
// run, the import, and the import of the same file again. Prints each one's wall time
// and the longest the UI thread went without turning its event loop meanwhile (a 1 ms
// timer's longest gap), which says whether the window stayed usable.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_import_window [rows]
#include "ui/pages/admin/import/import_window.h"
#include "core/repositories/admin_import_service.h"
#include "cubit/import/import_run.h"
#include "database/memory_secret_backend.h"
#include "database/shared_key_value.h"
#include "test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// A valid ISBN-13 for book `n`.
QByteArray isbnOf(int n)
{
    QByteArray digits = "978" + QByteArray::number(100000000 + n);
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (digits.at(i) - '0') * (i % 2 ? 3 : 1);
    return digits + QByteArray::number((10 - sum % 10) % 10);
}

// The longest gap between the ticks of a 1 ms timer while it runs.
class StallWatch {
public:
    StallWatch()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_since.nsecsElapsed() / 1e6);
            m_since.restart();
        });
        m_since.start();
        m_timer.start();
    }
    double longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    double m_longest = 0;
};

double timed(ImportWindow& window, void (ImportWindow::*start)(), double* stall)
{
    QEventLoop loop;
    QObject::connect(&window, &ImportWindow::runEnded, &loop, &QEventLoop::quit);
    StallWatch watch;
    QElapsedTimer clock;
    clock.start();
    (window.*start)();
    loop.exec();
    *stall = watch.longestMs();
    return clock.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    sbtest::ServerProcess service;
    const std::string token = sbtest::Api(service.port()).login(sbtest::adminEmail, sbtest::adminPassword);
    SharedKeyValue::useSecretBackend(std::make_shared<MemorySecretBackend>());
    {
        // The token as a signed-in window keeps it (in memory here).
        bool stored = false;
        auto storing = [&]() -> QCoro::Task<void> {
            co_await SharedKeyValue().setToken(QString::fromStdString(token));
            stored = true;
        };
        storing();
        while (!stored)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("books.csv"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("Title,ISBN,Authors,Publisher,Categories,Year,Barcodes,Shelf\r\n");
        for (int n = 1; n <= rows; ++n)
            file.write("Bench Book " + QByteArray::number(n) + "," + isbnOf(n) + ",\"Writer "
                + QByteArray::number(n % 97) + "; Co Writer " + QByteArray::number(n % 13) + "\",Press "
                + QByteArray::number(n % 31) + ",Genre " + QByteArray::number(n % 17) + ",1999,\"BB"
                + QByteArray::number(2 * n) + "; BB" + QByteArray::number(2 * n + 1) + "\",S"
                + QByteArray::number(n % 50) + "\r\n");
    }

    ServiceSettings settings;
    settings.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(service.port()));
    ImportWindow window({.kind = ImportRows::Kind::Books, .settings = settings});
    window.show();

    QElapsedTimer clock;
    clock.start();
    window.openFile(path);
    const double readMs = clock.nsecsElapsed() / 1e6;
    std::printf("rows %d, file %lld bytes\n", rows, static_cast<long long>(QFile(path).size()));
    std::printf("read and preview: %.0f ms (UI thread)\n", readMs);
    // The pieces of a run, one by one (the batches are made on a worker).
    {
        const CsvReader::Result read = CsvReader::readFile(path);
        const QList<int> mapping = ImportRows::guessMapping(ImportRows::Kind::Books, read.records.first().fields);
        QElapsedTimer piece;
        piece.start();
        const QList<QJsonArray> made = ImportRows::batches(ImportRows::Kind::Books, read.records, mapping);
        std::printf("rows into batches:         %6.1f ms\n", piece.nsecsElapsed() / 1e6);
        piece.restart();
        const QList<QJsonArray> batches = ImportRun::fitted(made);
        std::printf("batches measured:          %6.1f ms\n", piece.nsecsElapsed() / 1e6);
        piece.restart();
        const Json body = AdminImportService::bodyOf(batches.first(), true);
        const std::string text = body.dump();
        std::printf("one batch's body:          %6.1f ms (%zu bytes)\n", piece.nsecsElapsed() / 1e6, text.size());
    }
    double stall = 0;
    const double dry = timed(window, &ImportWindow::startDryRun, &stall);
    std::printf("dry run:      %7.0f ms, longest UI stall %.0f ms  (%s)\n", dry, stall,
        qPrintable(window.summaryLabel()->text()));
    const double real = timed(window, &ImportWindow::startImport, &stall);
    std::printf("import:       %7.0f ms, longest UI stall %.0f ms  (%s)\n", real, stall,
        qPrintable(window.summaryLabel()->text()));
    const double again = timed(window, &ImportWindow::startImport, &stall);
    std::printf("import again: %7.0f ms, longest UI stall %.0f ms  (%s)\n", again, stall,
        qPrintable(window.summaryLabel()->text()));
    return 0;
}
