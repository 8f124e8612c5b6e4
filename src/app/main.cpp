#include "app/my_app.h"
#include "ui/widgets/image/picture_memory.h"
#include "app/session_bus.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    keepLargeBlocksOutOfTheHeap();
    useOnlyAnExistingSessionBus();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("silverbrook"));
    QApplication::setApplicationDisplayName(QString::fromUtf8(MyApp::title));
    QApplication::setOrganizationName(QStringLiteral("Silverbrook"));

    MyApp app;  // built hidden
    // Placed, titled and shown once the event loop runs and the window can paint.
    QTimer::singleShot(0, &app, &MyApp::showCentred);
    return QApplication::exec();
}
