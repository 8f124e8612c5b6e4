#pragma once

#include "core/repositories/admin_collection.h"
#include "core/repositories/admin_families.h"

class AdminLendService : public AdminCollection<AdminLendFamily> {
public:
    using AdminCollection::AdminCollection;

    // Lends always come a list page at a time.
    QCoro::Task<Pagination<Lend>> fetch(int page) { return AdminCollection::fetch(PageSize::list, page); }
    // Posted to the collection path followed by the book's id.
    QCoro::Task<Lend> create(const Lend& lend);
    QCoro::Task<Lend> update(int id, const Lend& lend);
    QCoro::Task<void> returnBook(int id);
    // Takes back a return: the lend as the library holds it, sent back through the
    // edit with "returned" false (the library lends it a copy again, or refuses with
    // its reason when none is free for that reader).
    static QCoro::Task<Lend> reopen(ServiceSettings settings, int id);

    // The lend's JSON form plus "book_id" and "user_id"; fails when the lend has no
    // book or no user, or they have no id.
    static Json body(const Lend& lend);
};
