#include "app/session_bus.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

void useOnlyAnExistingSessionBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;  // the desktop's bus
    const QString runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString userBus = runtimeFolder + QStringLiteral("/bus");
    if (!runtimeFolder.isEmpty() && QFileInfo(userBus).exists()) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(userBus));
        return;
    }
    // An address of a kind no D-Bus library knows: every connection fails at once.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}
