#pragma once

#include "core/repositories/admin_collection.h"
#include "core/repositories/admin_families.h"

class AdminBookService : public AdminCollection<AdminBookFamily> {
public:
    using AdminCollection::AdminCollection;

    QCoro::Task<Book> create(MultipartForm form) { return AdminCollection::create(std::move(form)); }
    // Sent by POST with the form's "_method" part: the body carries an upload.
    QCoro::Task<Book> update(MultipartForm form, const QString& slug)
    {
        return createAt(recordPath(slug), std::move(form));
    }
};
