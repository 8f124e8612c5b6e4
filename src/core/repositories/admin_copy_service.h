#pragma once

#include "core/service/services.h"
#include "models/records.h"

#include <optional>

// A book's copies: listed per book, changed and removed by barcode.
class AdminCopyService : public Services {
public:
    using Services::Services;

    QCoro::Task<Pagination<Copy>> fetch(const QString& bookSlug, int page);
    // Without a barcode the service makes one.
    QCoro::Task<Copy> add(
        const QString& bookSlug, const std::optional<QString>& barcode, const std::optional<QString>& shelf);
    // Only available, lost and repair may be set, and not while the copy is out.
    QCoro::Task<Copy> update(
        const QString& barcode, std::optional<Copy::Status> status, const std::optional<QString>& shelf);
    QCoro::Task<void> remove(const QString& barcode);
};
