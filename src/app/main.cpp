#include "app/my_app.h"
#include "app/session_bus.h"
#include "app/start_options.h"
#include "app/start_warm_up.h"
#include "ui/pictures/picture_memory.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[])
{
    keepLargeBlocksOutOfTheHeap();
    useOnlyAnExistingSessionBus();
    StartWarmUp warmUp;
    QApplication application(argc, argv);
    warmUp.applicationMade();
    // Over before the application object goes, which is at once for --version.
    const auto warmUpOver = qScopeGuard([&warmUp] { warmUp.waitUntilDone(); });
    QApplication::setApplicationName(QStringLiteral("silverbrook"));
    QApplication::setApplicationDisplayName(QString::fromUtf8(MyApp::title));
    QApplication::setApplicationVersion(QStringLiteral(SILVERBROOK_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Silverbrook"));

    // --help and --version print and leave; a refused address leaves with its reason.
    const auto start = readStartOptions(QApplication::arguments());
    if (const auto* refusal = std::get_if<StartRefusal>(&start)) {
        std::fputs(qPrintable(refusal->text + QLatin1Char('\n')), refusal->exitCode == 0 ? stdout : stderr);
        return refusal->exitCode;
    }

    const auto app = MyApp::forLaunch(std::get<ServiceSettings>(start));  // built hidden
    // Placed as the last run left it (or centred), titled and shown once the event loop
    // runs and the window can paint; the home screen is built then.
    QTimer::singleShot(0, app.get(), &MyApp::showPlaced);
    return QApplication::exec();
}
