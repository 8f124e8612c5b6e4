#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What to tell a person when a request that changes the library was sent and no
// answer came (a time-out, a stop, a dropped connection): the change may have been
// made, so trying again at once could make it twice. Nothing for a request whose
// repeat does no harm (reading, signing in or out).
std::optional<QString> unansweredWriteMessage(const QByteArray& verb, const QString& path);
