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
    QCoreApplication::setApplicationName(QStringLiteral("silverbrook"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SILVERBROOK_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("Silverbrook"));

    // Read before the application object, which needs a display: --help and --version
    // print and leave, and a refused address leaves with its reason, on any terminal.
    const auto start = readStartOptions(argumentsOf(argc, argv));
    if (const auto* refusal = std::get_if<StartRefusal>(&start)) {
        warmUp.waitUntilDone();
        std::fputs(qPrintable(refusal->text + QLatin1Char('\n')), refusal->exitCode == 0 ? stdout : stderr);
        return refusal->exitCode;
    }

    QApplication application(argc, argv);
    warmUp.applicationMade();
    // Over before the application object goes.
    const auto warmUpOver = qScopeGuard([&warmUp] { warmUp.waitUntilDone(); });
    QApplication::setApplicationDisplayName(QString::fromUtf8(MyApp::title));

    const auto app = MyApp::forLaunch(std::get<ServiceSettings>(start));  // built hidden
    // Placed as the last run left it (or centred), titled and shown once the event loop
    // runs and the window can paint; the home screen is built then.
    QTimer::singleShot(0, app.get(), &MyApp::showPlaced);
    return QApplication::exec();
}
