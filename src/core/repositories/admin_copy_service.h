#pragma once

#include "core/service/services.h"
#include "models/records.h"

#include <QDate>
#include <optional>

// Which copies the library's copies search picks; every part only when given.
struct CopyQuery {
    QString search;  // in a book's title or an author's name
    QDate since;  // the books added on this day (UTC) or later
    QString from, to;  // a barcode range, both ends or neither
};

// A book's copies: listed per book, changed and removed by barcode.
class AdminCopyService : public Services {
public:
    using Services::Services;

    QCoro::Task<Pagination<Copy>> fetch(const QString& bookSlug, int page);
    // A page of every copy the query picks: in barcode order for a range.
    QCoro::Task<Pagination<Copy>> find(const CopyQuery& query, int page);
    // Without a barcode the service makes one.
    QCoro::Task<Copy> add(
        const QString& bookSlug, const std::optional<QString>& barcode, const std::optional<QString>& shelf);
    // Only available, lost and repair may be set, and not while the copy is out.
    QCoro::Task<Copy> update(
        const QString& barcode, std::optional<Copy::Status> status, const std::optional<QString>& shelf);
    QCoro::Task<void> remove(const QString& barcode);
};
