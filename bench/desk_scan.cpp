// Scan-to-result time at the circulation desk: from the first key of a scanner's
// burst to the result's line drawn in the session list, against a running library.
//
//   DESK_COPIES=N bench_desk_scan API_ROOT ADMIN_EMAIL ADMIN_PASSWORD CARD...   (bench/server/desk_library.py runs it)
//
// Signs in, opens the desk, and for each card: the card's scan, then ten check-outs
// of copies spread over the library (barcodes B0000001 …); then the same copies come
// back as a pile of returns with no patron. Scans are typed one after another, each
// when the one before has its line, and timed apart. Prints p50, p99 and the longest
// of the check-outs (200 with twenty cards), the returns and the card scans.
#include "app/my_app.h"
#include "core/repositories/auth_service.h"
#include "cubit/circulation/circulation_desk.h"
#include "database/desk_sound_setting.h"
#include "database/memory_secret_backend.h"
#include "database/shared_key_value.h"
#include "routes/router.h"
#include "ui/pages/admin/circulation/circulation_desk_screen.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int itemsPerCard = 10;

// Tells when the session list has drawn more lines than it had.
class LineWatch : public QObject {
public:
    LineWatch(QListWidget* list, QElapsedTimer& clock)
        : m_list(list)
        , m_clock(clock)
    {
        list->viewport()->installEventFilter(this);
    }
    // Runs the event loop until a line beyond `lines` is drawn; the time it was drawn, or -1.
    qint64 waitBeyond(int lines)
    {
        m_after = lines;
        m_drawnAt = -1;
        QEventLoop loop;
        m_loop = &loop;
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        m_loop = nullptr;
        return m_drawnAt;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        Q_UNUSED(watched);
        if (event->type() == QEvent::Paint && m_list->count() > m_after && !m_painting && m_drawnAt < 0) {
            // Timed once this paint is over: the first thing the event loop does after it.
            m_painting = true;
            QTimer::singleShot(0, this, [this] {
                m_painting = false;
                m_drawnAt = m_clock.nsecsElapsed();
                if (m_loop)
                    m_loop->quit();
            });
        }
        return false;
    }

private:
    QListWidget* m_list;
    QElapsedTimer& m_clock;
    int m_after = 0;
    qint64 m_drawnAt = -1;
    bool m_painting = false;
    QEventLoop* m_loop = nullptr;
};

void typeAsAScanner(const QString& code)
{
    for (QChar c : code)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

void report(const char* what, std::vector<double> ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, std::size_t(q * double(ms.size())))]; };
    std::printf(
        "%-28s %5zu scans  p50 %7.2f ms  p99 %7.2f ms  max %7.2f ms\n", what, ms.size(), at(0.5), at(0.99), ms.back());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s API_ROOT ADMIN_EMAIL ADMIN_PASSWORD CARD...\n", argv[0]);
        return 2;
    }
    QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    SharedKeyValue::useSecretBackend(std::make_shared<MemorySecretBackend>());
    storeDeskSoundsOn(false);
    ServiceSettings settings = ServiceSettings::defaults();
    settings.baseUrl = QUrl(QString::fromLocal8Bit(argv[1]));
    bool signedIn = false;
    [](ServiceSettings s, QString email, QString password, bool& done) -> QCoro::Task<void> {
        try {
            auto signing = AuthService(s).login(email, password);
            co_await std::move(signing);
            done = true;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "sign-in failed: %s\n", e.what());
        }
        QCoreApplication::exit(0);
    }(settings, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), signedIn);
    application.exec();
    if (!signedIn)
        return 1;

    MyApp app(settings, nullptr, QStringLiteral("/admin/desk"));
    app.resize(1280, 800);
    app.show();
    if (!QTest::qWaitForWindowExposed(&app))
        return 1;
    app.activateWindow();
    (void)QTest::qWaitForWindowActive(&app);
    auto* desk = qobject_cast<CirculationDeskScreen*>(app.router().currentInnerScreen());
    if (!desk || !QTest::qWaitFor([desk] { return QApplication::focusWidget() == (QWidget*)desk->scanField(); }))
        return 1;
    QElapsedTimer clock;
    clock.start();
    LineWatch watch(desk->sessionList(), clock);
    auto scan = [&](const QString& code) {
        const int before = desk->sessionList()->count();
        const qint64 began = clock.nsecsElapsed();
        typeAsAScanner(code);
        const qint64 drawn = watch.waitBeyond(before);
        return drawn < 0 ? -1.0 : double(drawn - began) / 1e6;
    };
    auto scanPatron = [&](const QString& card) {
        const qint64 began = clock.nsecsElapsed();
        typeAsAScanner(card);
        QEventLoop loop;
        QObject::connect(&desk->desk(), &CirculationDesk::patronChanged, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        return double(clock.nsecsElapsed() - began) / 1e6;
    };

    // The library's copies are B0000001 … B<copies> (DESK_COPIES, set by the driver).
    const int copies
        = qEnvironmentVariableIntValue("DESK_COPIES") > 0 ? qEnvironmentVariableIntValue("DESK_COPIES") : 200000;
    int scanned = 0;
    std::vector<QString> lent;
    std::vector<double> checkouts, returns, cards;
    int refused = 0;
    for (int c = 4; c < argc; ++c) {
        cards.push_back(scanPatron(QString::fromLocal8Bit(argv[c])));
        for (int i = 0; i < itemsPerCard; ++i) {
            const int n = int((qint64(scanned++) * 9973) % copies) + 1;  // spread over the whole library
            const QString barcode = QStringLiteral("B%1").arg(n, 7, 10, QLatin1Char('0'));
            const double ms = scan(barcode);
            if (ms < 0 || !desk->desk().lines().front().succeeded()) {
                ++refused;
                std::fprintf(stderr, "%s: %s\n", qPrintable(barcode),
                    ms < 0 ? "no line" : qPrintable(desk->desk().lines().front().message));
                continue;
            }
            checkouts.push_back(ms);
            lent.push_back(barcode);
        }
        desk->desk().clearPatron();
    }
    for (const QString& barcode : lent) {
        const double ms = scan(barcode);
        if (ms >= 0 && desk->desk().lines().front().succeeded())
            returns.push_back(ms);
        else
            ++refused;
    }
    report("check-out (card current)", checkouts);
    report("check-in (no patron)", returns);
    report("card scan (patron shown)", cards);
    if (refused)
        std::printf("%d scans refused or unanswered\n", refused);
    return refused ? 1 : 0;
}
