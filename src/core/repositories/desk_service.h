#pragma once

#include "core/service/services.h"
#include "models/desk_replies.h"

#include <optional>

// The circulation desk's four requests: what a code names, check-out, check-in, renew.
// A refusal ends the operation with a ServiceError whose message names the reason.
class DeskService : public Services {
public:
    using Services::Services;

    // Nothing when no copy and no patron has the code.
    QCoro::Task<std::optional<DeskLookup>> lookup(const QString& code);
    // `patron` is a card number, an e-mail or an id; `item` a barcode.
    QCoro::Task<Lend> checkout(const QString& patron, const QString& item);
    QCoro::Task<CheckinResult> checkin(const QString& item);
    QCoro::Task<Lend> renew(const QString& item);
};
