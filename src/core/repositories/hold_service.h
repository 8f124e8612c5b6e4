#pragma once

#include "core/service/services.h"
#include "models/hold.h"
#include "models/pagination.h"

// The signed-in reader's own holds: the list (newest first, every status), placing one
// on a title whose copies are all out, and cancelling one.
class HoldService : public Services {
public:
    using Services::Services;

    QCoro::Task<Pagination<Hold>> fetch(int page);
    // A 422 on "book" says why no hold was placed (a copy is free, already held…).
    QCoro::Task<Hold> place(const QString& slug);
    QCoro::Task<Hold> cancel(int id);
};
