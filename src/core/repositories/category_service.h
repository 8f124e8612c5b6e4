#pragma once

#include "core/service/services.h"
#include "models/records.h"

// Categories, and one category's books page by page.
class CategoryService : public Services {
public:
    using Services::Services;

    // Each category comes with a few of its books as a plain list; they are given
    // an envelope of one page that always reports 5 records.
    QCoro::Task<Pagination<CategoryModel>> fetch(int page);
    QCoro::Task<CategoryModel> show(int page, const QString& slug);

    static Pagination<CategoryModel> readCategoryPage(const Reply& reply);
};
