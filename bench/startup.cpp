// Process start to the first painted window, and to the home screen with the covers
// in view drawn, for the client talking to the real library service with its demo
// library; beside an empty frameless Qt window of the same size, and the same empty
// window painted a second time at once (what any second frame waits for: the display
// server taking in the first). Each variant runs
// as a new process with a fresh home folder (no settings, no cover cache), the two
// interleaved run by run so that both meet the same machine. Resident memory is read
// in the child at the moment it reports.
//
// The client is measured twice: its first start ever, and a later one, in a home
// folder that a first run left (the window's place, the covers it downloaded and
// the covers as drawn), the way a reader opens it on most days.
//
//   bench_startup [runs]            (QT_QPA_PLATFORM decides where windows go)
#include "app/my_app.h"
#include "app/session_bus.h"
#include "app/start_options.h"
#include "app/start_warm_up.h"
#include "resident_memory.h"
#include "ui/catalogue/book_grid_view.h"
#include "ui/pictures/picture_memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

namespace {

double monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// "<event> <ms since the parent started this process> <resident MB>"
void report(const char* event)
{
    static const double started = qEnvironmentVariable("BENCH_STARTED_MS").toDouble();
    std::printf("%s %.2f %.1f\n", event, monotonicMs() - started, residentMb());
    std::fflush(stdout);
}

// Watches the window's paints: the first one, then the first after which every
// cover in the home grid's view has arrived (or failed) and been drawn, or (for the
// empty window painted twice) the second. A paint is
// reported as soon as it is over: by an event posted at the highest priority while
// it runs, which the event loop delivers before anything else that waits.
class PaintProbe : public QObject {
public:
    enum Moment { Painted = QEvent::User + 1, Covers, Second };
    enum class Until { FirstPaint, SecondPaint, Covers, CoversThenClose };

    explicit PaintProbe(Until until)
        : m_until(until)
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_repainting) {
            m_repainting = false;
            QCoreApplication::postEvent(this, new QEvent(QEvent::Type(Second)), INT_MAX);
        }
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            m_window = qobject_cast<QWidget*>(watched);
            QCoreApplication::postEvent(this, new QEvent(QEvent::Type(Painted)), INT_MAX);
        }
        if (event->type() == QEvent::Paint && (m_until == Until::Covers || m_until == Until::CoversThenClose)
            && !m_coversSettled) {
            auto* grid = qobject_cast<BookGridView*>(watched->parent());
            if (grid && !grid->books().empty() && grid->coversInViewSettled()) {
                m_coversSettled = true;
                QCoreApplication::postEvent(this, new QEvent(QEvent::Type(Covers)), INT_MAX);
            }
        }
        return QObject::eventFilter(watched, event);
    }
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Type(Painted)) {
            report("painted");
            if (m_until == Until::FirstPaint)
                std::_Exit(0);
            if (m_until == Until::SecondPaint && m_window) {
                m_repainting = true;
                m_window->update();
            }
            return true;
        }
        if (event->type() == QEvent::Type(Second)) {
            report("second");
            std::_Exit(0);
        }
        if (event->type() == QEvent::Type(Covers)) {
            report("covers");
            // Closed as a reader closes it: its place and its pictures as drawn are
            // written on the way out.
            if (m_until == Until::CoversThenClose && m_window) {
                m_window->close();
                delete m_window;
            }
            std::_Exit(0);
        }
        return QObject::event(event);
    }

private:
    Until m_until;
    QWidget* m_window = nullptr;
    bool m_repainting = false;
    bool m_painted = false;
    bool m_coversSettled = false;
};

int child(int argc, char** argv, std::string_view variant)
{
    const bool closing = variant == "client-closed";
    const bool client = variant == "client" || closing;
    // What main() does before the window exists.
    keepLargeBlocksOutOfTheHeap();
    useOnlyAnExistingSessionBus();
    std::optional<StartWarmUp> warmUp;
    if (client)
        warmUp.emplace();
    QApplication app(argc, argv);
    if (warmUp)
        warmUp->applicationMade();
    QApplication::setApplicationName(QStringLiteral("silverbrook"));
    QApplication::setOrganizationName(QStringLiteral("Silverbrook"));
    PaintProbe probe(closing           ? PaintProbe::Until::CoversThenClose
            : client                   ? PaintProbe::Until::Covers
            : variant == "empty-twice" ? PaintProbe::Until::SecondPaint
                                       : PaintProbe::Until::FirstPaint);
    app.installEventFilter(&probe);
    report("application");
    if (client) {
        const auto start = readStartOptions(QApplication::arguments().mid(0, 1)
            + QStringList{QStringLiteral("--server"), qEnvironmentVariable("BENCH_SERVER")});
        MyApp* window = MyApp::forLaunch(std::get<ServiceSettings>(start)).release();
        report("built");
        QTimer::singleShot(0, window, &MyApp::showPlaced);
    } else {
        auto* window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window->setStyleSheet(QStringLiteral("background: #111827;"));
        const QRect available = window->screen()->availableGeometry();
        window->resize(MyApp::firstRunSize(available.size()));  // the client's first-run size
        QTimer::singleShot(0, window, &QWidget::show);
    }
    return app.exec();
}

struct Sample {
    double application = 0;  // the application object made: the same work in both
    double painted = 0;
    double later = 0;  // the covers in view drawn (client), or the second paint (empty-twice)
    double paintedMb = 0;
    double laterMb = 0;
};

// One child in `home`, or in a fresh home folder of its own.
std::optional<Sample> runChild(
    const QString& self, const QString& variant, const QString& server, const QString& home = {})
{
    QTemporaryDir fresh;
    const QString folder = home.isEmpty() ? fresh.path() : home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), folder);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), folder + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/data"));
    env.insert(QStringLiteral("BENCH_SERVER"), server);
    env.remove(QStringLiteral("SILVERBROOK_SERVER"));
    QProcess process;
    process.setProcessEnvironment(env);
    env.insert(QStringLiteral("BENCH_STARTED_MS"), QString::number(monotonicMs(), 'f', 3));
    process.setProcessEnvironment(env);
    process.start(self, {QStringLiteral("--child"), variant});
    process.waitForFinished(30000);
    // A child leaves at once after its report; the display server is still taking its
    // last picture and its window down. The next child must not start into that.
    QThread::msleep(300);
    Sample sample;
    bool laterSeen = false, paintSeen = false;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 3)
            continue;
        if (parts[0] == "application") {
            sample.application = parts[1].toDouble();
        } else if (parts[0] == "painted") {
            sample.painted = parts[1].toDouble();
            sample.paintedMb = parts[2].toDouble();
            paintSeen = true;
        } else if (parts[0] == "covers" || parts[0] == "second") {
            sample.later = parts[1].toDouble();
            sample.laterMb = parts[2].toDouble();
            laterSeen = true;
        }
    }
    if (!paintSeen || (variant != QLatin1String("empty") && !laterSeen)) {
        std::fprintf(
            stderr, "%s did not report: %s\n", qPrintable(variant), process.readAllStandardError().constData());
        return std::nullopt;
    }
    return sample;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The reference service on a free loopback port with a fresh demo library.
class DemoService {
public:
    DemoService()
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(SILVERBROOK_SERVER_BINARY),
            {QStringLiteral("--demo"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                QStringLiteral("--data"), m_data.path() + QStringLiteral("/library")});
        QByteArray output;
        const QRegularExpression listening(QStringLiteral("listening on (\\S+)/api/"));
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 30000 && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(200);
            output += m_process.readAll();
            if (const auto match = listening.match(QString::fromUtf8(output)); match.hasMatch()) {
                m_origin = match.captured(1);
                return;
            }
        }
        std::fprintf(stderr, "the service did not start: %s\n", output.constData());
    }
    ~DemoService()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    QString apiRoot() const { return m_origin.isEmpty() ? QString() : m_origin + QStringLiteral("/api/"); }

private:
    QTemporaryDir m_data;
    QProcess m_process;
    QString m_origin;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string_view(argv[1]) == "--child")
        return child(argc, argv, argv[2]);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    const QString self = QCoreApplication::applicationFilePath();
    DemoService service;
    if (service.apiRoot().isEmpty())
        return 1;
    // One run of each, not counted: the files the processes read are then cached alike.
    runChild(self, QStringLiteral("empty"), service.apiRoot());
    runChild(self, QStringLiteral("client"), service.apiRoot());

    std::vector<double> emptyApplication, emptyPaint, emptyMb, clientApplication, clientPaint, clientCovers,
        clientPaintMb, clientCoversMb, emptySecond, laterPaint, laterCovers, laterCoversMb;
    for (int i = 0; i < runs; ++i) {
        // The later start's home folder is made first, so that its start, like every
        // other, follows a run of another variant.
        QTemporaryDir home;
        const bool primed = runChild(self, QStringLiteral("client-closed"), service.apiRoot(), home.path()).has_value();
        if (const auto empty = runChild(self, QStringLiteral("empty"), service.apiRoot())) {
            emptyApplication.push_back(empty->application);
            emptyPaint.push_back(empty->painted);
            emptyMb.push_back(empty->paintedMb);
        }
        if (const auto twice = runChild(self, QStringLiteral("empty-twice"), service.apiRoot()))
            emptySecond.push_back(twice->later);
        if (const auto client = runChild(self, QStringLiteral("client"), service.apiRoot())) {
            clientApplication.push_back(client->application);
            clientPaint.push_back(client->painted);
            clientCovers.push_back(client->later);
            clientPaintMb.push_back(client->paintedMb);
            clientCoversMb.push_back(client->laterMb);
        }
        if (primed) {
            if (const auto again = runChild(self, QStringLiteral("client"), service.apiRoot(), home.path())) {
                laterPaint.push_back(again->painted);
                laterCovers.push_back(again->later);
                laterCoversMb.push_back(again->laterMb);
            }
        }
    }
    const double empty = median(emptyPaint);
    const auto ratio = [empty](double value) { return empty > 0 ? value / empty : 0.0; };
    std::printf("runs: %d of each, interleaved, fresh home folder each but the later start's\n", runs);
    std::printf("empty frameless window, first paint      %7.1f ms  %6.1f MB\n", empty, median(emptyMb));
    std::printf("client, first paint                      %7.1f ms  %6.1f MB  %.2fx (budget 1.3x)\n",
        median(clientPaint), median(clientPaintMb), ratio(median(clientPaint)));
    std::printf("client, home with the covers in view     %7.1f ms  %6.1f MB  %.2fx (budget 2x)\n",
        median(clientCovers), median(clientCoversMb), ratio(median(clientCovers)));
    std::printf("client, a later start, first paint       %7.1f ms           %.2fx\n", median(laterPaint),
        ratio(median(laterPaint)));
    std::printf("client, a later start, covers in view    %7.1f ms  %6.1f MB  %.2fx\n", median(laterCovers),
        median(laterCoversMb), ratio(median(laterCovers)));
    std::printf("empty window painted again at once, second paint %7.1f ms  %.2fx (the display server taking\n"
                "  in a first frame; any later frame waits for it)\n",
        median(emptySecond), ratio(median(emptySecond)));
    std::printf("memory at the covers against the empty window: %.2fx (budget 1.5x)\n",
        median(emptyMb) > 0 ? median(clientCoversMb) / median(emptyMb) : 0.0);
    // The time both take before their own work begins, for reading the figures above.
    std::printf("application object made: empty window %.1f ms, client %.1f ms\n", median(emptyApplication),
        median(clientApplication));
    return 0;
}
