// Process start to the first painted window, and to the home screen with the covers
// in view drawn, for the client talking to the real library service with its demo
// library; beside an empty frameless Qt window of the same size, the same empty
// window painted a second time at once (what any second frame waits for: the display
// server taking in the first), and a bare program doing the client's first job in the
// fewest lines Qt allows (one window, no style sheet, no widgets: page 1 of the books,
// then the covers the client shows in view at that size, each decoded on the UI thread
// as it arrives, scaled to the card, painted in a grid). Each variant runs as a new
// process with a fresh home folder (no settings, no cover cache), interleaved run by
// run so that all meet the same machine. Resident memory is read in the child at the
// moment it reports, and again once it has settled (BENCH_SETTLE_MS after it, 3 s
// unless told).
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
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>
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
#include <functional>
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

// Reports the memory once the child has settled (what it holds from then on), then ends it.
void settleThenLeave()
{
    const int settle
        = qEnvironmentVariableIsSet("BENCH_SETTLE_MS") ? qEnvironmentVariableIntValue("BENCH_SETTLE_MS") : 3000;
    QTimer::singleShot(settle, [] {
        report("settled");
        std::_Exit(0);
    });
}

// The client's first job done the plainest way: page 1 of the books, then the first
// `covers` of its covers at once, each decoded on the UI thread as it arrives and
// scaled to `coverSize`, painted `perRow` to a row.
class BareHome : public QWidget {
public:
    BareHome(const QString& apiRoot, int covers, int perRow, QSize coverSize)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
        , m_covers(std::size_t(covers))
        , m_perRow(std::max(1, perRow))
        , m_coverSize(coverSize)
    {
        QNetworkRequest request(QUrl(apiRoot + QStringLiteral("books?page=1&limit=20")));
        request.setRawHeader("Accept", "application/json");
        QNetworkReply* page = m_network.get(request);
        connect(page, &QNetworkReply::finished, this, [this, page] {
            page->deleteLater();
            const QJsonArray books = QJsonDocument::fromJson(page->readAll())["data"]["data"].toArray();
            m_covers.resize(std::min(m_covers.size(), std::size_t(books.size())));
            for (std::size_t i = 0; i < m_covers.size(); ++i) {
                QNetworkReply* cover = m_network.get(QNetworkRequest(QUrl(books[int(i)]["thumbnail"].toString())));
                connect(cover, &QNetworkReply::finished, this, [this, cover, i] {
                    cover->deleteLater();
                    m_covers[i] = QImage::fromData(cover->readAll())
                                      .scaled(m_coverSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
                    ++m_arrived;
                    update();
                });
            }
            m_listed = true;
        });
    }
    bool populated() const { return m_listed && m_arrived == m_covers.size(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x11, 0x18, 0x27));
        for (std::size_t i = 0; i < m_covers.size(); ++i) {
            const QPoint at(int(i) % m_perRow * (m_coverSize.width() + 16) + 16,
                int(i) / m_perRow * (m_coverSize.height() + 66) + 16);
            painter.drawImage(QRect(at, m_coverSize), m_covers[i]);
        }
    }

private:
    QNetworkAccessManager m_network;
    std::vector<QImage> m_covers;
    std::size_t m_arrived = 0;
    bool m_listed = false;
    int m_perRow;
    QSize m_coverSize;
};

// The covers the client's home grid shows in view (and so asks for) and the size it
// draws them at: "view <covers> <per row> <width> <height>".
void reportCoversInView(const BookGridView& grid)
{
    int covers = 0;
    QSize size;
    for (int i = 0; i < int(grid.books().size()); ++i) {
        const auto& thumbnail = grid.books()[std::size_t(i)].thumbnail;
        const QRect card = grid.cardRect(i);
        if (!card.intersects(grid.viewport()->rect()) || !thumbnail || thumbnail->isEmpty())
            continue;
        ++covers;
        size = QSize(card.width(), BookGridView::coverHeight) * grid.devicePixelRatioF();
    }
    std::printf("view %d %d %d %d\n", covers, grid.cardsPerRow(), size.width(), size.height());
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
    // For the bare program: whether the window's content is complete.
    std::function<bool()> populated;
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
                m_grid = grid;
                QCoreApplication::postEvent(this, new QEvent(QEvent::Type(Covers)), INT_MAX);
            } else if (populated && watched == m_window && populated()) {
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
                settleThenLeave();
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
            if (m_grid)
                reportCoversInView(*m_grid);
            // Closed as a reader closes it: its place and its pictures as drawn are
            // written on the way out.
            if (m_until == Until::CoversThenClose && m_window) {
                m_window->close();
                delete m_window;
                std::_Exit(0);
            }
            settleThenLeave();
        }
        return QObject::event(event);
    }

private:
    Until m_until;
    QWidget* m_window = nullptr;
    QPointer<BookGridView> m_grid;
    bool m_repainting = false;
    bool m_painted = false;
    bool m_coversSettled = false;
};

int child(int argc, char** argv, std::string_view variant)
{
    const bool closing = variant == "client-closed";
    const bool client = variant == "client" || closing;
    const bool bare = variant == "bare";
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
            : client || bare           ? PaintProbe::Until::Covers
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
    } else if (bare) {
        const QStringList view = qEnvironmentVariable("BENCH_VIEW").split(QLatin1Char(' '));
        if (view.size() != 4)
            return 2;
        auto* window = new BareHome(qEnvironmentVariable("BENCH_SERVER"), view[0].toInt(), view[1].toInt(),
            QSize(view[2].toInt(), view[3].toInt()));
        probe.populated = [window] { return window->populated(); };
        window->resize(MyApp::firstRunSize(window->screen()->availableGeometry().size()));
        QTimer::singleShot(0, window, &QWidget::show);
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
    double settledMb = 0;  // once settled; 0 when it did not wait for that
    QString view;  // the client's covers in view, as reportCoversInView() gives them
};

// One child in `home`, or in a fresh home folder of its own.
std::optional<Sample> runChild(const QString& self, const QString& variant, const QString& server,
    const QString& home = {}, const QString& view = {})
{
    QTemporaryDir fresh;
    const QString folder = home.isEmpty() ? fresh.path() : home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), folder);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), folder + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/data"));
    env.insert(QStringLiteral("BENCH_SERVER"), server);
    env.insert(QStringLiteral("BENCH_VIEW"), view);
    env.remove(QStringLiteral("SILVERBROOK_SERVER"));
    QProcess process;
    process.setProcessEnvironment(env);
    env.insert(QStringLiteral("BENCH_STARTED_MS"), QString::number(monotonicMs(), 'f', 3));
    process.setProcessEnvironment(env);
    process.start(self, {QStringLiteral("--child"), variant});
    process.waitForFinished(60000);
    // A child leaves at once after its report; the display server is still taking its
    // last picture and its window down. The next child must not start into that.
    QThread::msleep(300);
    Sample sample;
    bool laterSeen = false, paintSeen = false;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("view "))
            sample.view = QString::fromLatin1(line.mid(5));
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
        } else if (parts[0] == "settled") {
            sample.settledMb = parts[2].toDouble();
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
    // The client's run also says which covers it shows in view at this size.
    runChild(self, QStringLiteral("empty"), service.apiRoot());
    const auto first = runChild(self, QStringLiteral("client"), service.apiRoot());
    if (!first || first->view.isEmpty()) {
        std::fprintf(stderr, "the client did not say which covers it shows\n");
        return 1;
    }
    const QString view = first->view;
    runChild(self, QStringLiteral("bare"), service.apiRoot(), {}, view);

    struct Figures {
        std::vector<double> application, painted, later, paintedMb, laterMb, settledMb;
        void add(const Sample& sample)
        {
            application.push_back(sample.application);
            painted.push_back(sample.painted);
            later.push_back(sample.later);
            paintedMb.push_back(sample.paintedMb);
            laterMb.push_back(sample.laterMb);
            settledMb.push_back(sample.settledMb);
        }
    };
    Figures empty, twice, client, later, bare;
    for (int i = 0; i < runs; ++i) {
        // The later start's home folder is made first, so that its start, like every
        // other, follows a run of another variant.
        QTemporaryDir home;
        const bool primed = runChild(self, QStringLiteral("client-closed"), service.apiRoot(), home.path()).has_value();
        if (const auto sample = runChild(self, QStringLiteral("empty"), service.apiRoot()))
            empty.add(*sample);
        if (const auto sample = runChild(self, QStringLiteral("bare"), service.apiRoot(), {}, view))
            bare.add(*sample);
        if (const auto sample = runChild(self, QStringLiteral("empty-twice"), service.apiRoot()))
            twice.add(*sample);
        if (const auto sample = runChild(self, QStringLiteral("client"), service.apiRoot())) {
            client.add(*sample);
            if (sample->view != view)
                std::fprintf(stderr, "the client showed other covers this time: %s\n", qPrintable(sample->view));
        }
        if (primed) {
            if (const auto sample = runChild(self, QStringLiteral("client"), service.apiRoot(), home.path()))
                later.add(*sample);
        }
    }
    const auto times = [](const char* what, double ms, double against, const char* yardstick, const char* budget) {
        std::printf("  %-44s %7.1f ms", what, ms);
        if (against > 0)
            std::printf("  %.2fx %s%s", ms / against, yardstick, budget);
        std::printf("\n");
    };
    const double emptyPaint = median(empty.painted), barePopulated = median(bare.later);
    const QStringList covers = view.split(QLatin1Char(' '));
    std::printf("runs: %d of each, interleaved, fresh home folder each but the later start's; %s covers in view,"
                " %s a row, drawn at %sx%s px\n",
        runs, qPrintable(covers.value(0)), qPrintable(covers.value(1)), qPrintable(covers.value(2)),
        qPrintable(covers.value(3)));
    std::printf("first paint\n");
    times("empty frameless window", emptyPaint, 0, "", "");
    times("empty window painted again at once", median(twice.later), emptyPaint, "the empty window", "");
    times("bare same-job program", median(bare.painted), emptyPaint, "the empty window", "");
    times("client, first start", median(client.painted), emptyPaint, "the empty window", " (budget 1.3x)");
    times("client, later start", median(later.painted), emptyPaint, "the empty window", " (budget 1.3x)");
    std::printf("populated: every cover in view drawn\n");
    times("bare same-job program", barePopulated, 0, "", "");
    times("client, first start", median(client.later), barePopulated, "the bare program", " (budget 1.25x)");
    times("client, later start (covers on disk)", median(later.later), barePopulated, "the bare program", "");
    const auto memory = [&](const char* what, double mb) {
        std::printf("  %-44s %7.1f MB  %.2fx the empty window (budget 1.5x), %.2fx the bare program\n", what, mb,
            mb / median(empty.settledMb), mb / median(bare.settledMb));
    };
    std::printf("resident memory, settled\n");
    std::printf("  %-44s %7.1f MB\n", "empty frameless window", median(empty.settledMb));
    std::printf("  %-44s %7.1f MB\n", "bare same-job program", median(bare.settledMb));
    memory("client, first start", median(client.settledMb));
    memory("client, later start", median(later.settledMb));
    std::printf(
        "  (at the moment populated: bare %.1f MB, client %.1f MB)\n", median(bare.laterMb), median(client.laterMb));
    // The time all take before their own work begins, for reading the figures above.
    std::printf("application object made: empty window %.1f ms, bare %.1f ms, client %.1f ms\n",
        median(empty.application), median(bare.application), median(client.application));
    return 0;
}
