#pragma once

#include "models/hold.h"

#include <QDate>
#include <QString>
#include <optional>

// The three things a scan of an item can do at the desk.
enum class DeskMode { CheckOut, CheckIn, Renew };

// One result of the desk, as the session list shows it.
struct DeskLine {
    enum class Kind { CheckedOut, CheckedIn, Renewed, Undone, Refused };

    Kind kind = Kind::Refused;
    QString code;  // what was scanned or typed
    QString title;  // of the book, when known
    QString patron;  // whose lend it is, when known
    std::optional<QDate> due;  // for a check-out, a renewal, an undone check-in
    int lateDays = 0;  // for a check-in
    QString message;  // a refusal's reason; what an undo did
    std::optional<Hold> readyHold;  // a check-in that set the copy aside for a hold

    bool succeeded() const { return kind != Kind::Refused; }
    bool operator==(const DeskLine&) const = default;
};
