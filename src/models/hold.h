#pragma once

#include "models/copy.h"
#include "models/date_time.h"
#include "models/json.h"

#include <QDate>
#include <QString>
#include <optional>

// A reader as a hold names them.
struct PatronRef {
    std::optional<int> id;
    QString name;
    std::optional<QString> card;

    static PatronRef fromJson(const Json& json);
    bool operator==(const PatronRef&) const = default;
};

// A reader's place in the queue for a title.
struct Hold {
    std::optional<int> id;
    std::optional<CopyBook> book;
    std::optional<PatronRef> user;
    QString status;  // waiting, ready, fulfilled, cancelled, expired
    std::optional<int> position;
    std::optional<QString> placedAt;
    std::optional<QDate> pickupUntil;
    std::optional<CopyRef> copy;

    static Hold fromJson(const Json& json);
    bool operator==(const Hold&) const = default;
    bool isReady() const { return status == QStringLiteral("ready"); }
};
