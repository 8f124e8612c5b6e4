#pragma once

#include "models/json.h"

#include <QString>
#include <optional>

// One reminder or hold message of the notice log: what it says (its kind), to whom,
// when and how it went, and why it failed when it did.
struct Notice {
    std::optional<int> id;
    QString kind;  // due_soon, overdue_N, hold_ready, hold_expired
    QString userName;
    QString userEmail;
    std::optional<int> lendId;
    std::optional<int> holdId;
    std::optional<QString> createdAt;
    std::optional<QString> sentAt;
    QString via;  // outbox, smtp
    QString status;  // pending, sending, sent, failed, dropped
    std::optional<int> attempts;
    std::optional<QString> error;

    static Notice fromJson(const Json& json);
    bool operator==(const Notice&) const = default;
    // The kind in words ("Overdue by 7 days", "Hold ready").
    QString kindText() const;
};
