#pragma once

#include "core/service/services.h"
#include "models/records.h"

#include <optional>

// The book catalogue.
class BookService : public Services {
public:
    using Services::Services;

    QCoro::Task<Pagination<Book>> fetch(int page);
    QCoro::Task<Book> show(const QString& slug);
    // Without page or size the key is sent bare ("?page&limit"), leaving the
    // choice to the service.
    QCoro::Task<Pagination<Book>> search(
        const QString& keyword, std::optional<int> page = {}, std::optional<int> pageSize = {});
};
