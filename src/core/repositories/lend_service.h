#pragma once

#include "core/repositories/page_sizes.h"
#include "core/service/services.h"
#include "models/records.h"

// The signed-in reader's own lends.
class LendService : public Services {
public:
    using Services::Services;

    QCoro::Task<Pagination<Lend>> fetch(int page, int pageSize = PageSize::list);
    // Borrows the book with this slug; the body is the lend's JSON form.
    QCoro::Task<Lend> store(const Lend& lend, const QString& slug);
    // Renews the reader's own lend by the library's rules; a 422 on "lend" names the
    // reason it may not be (someone waits for the title, the limit, a late lend).
    QCoro::Task<Lend> renew(int id);
};
