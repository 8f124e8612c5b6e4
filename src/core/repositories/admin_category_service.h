#pragma once

#include "core/repositories/admin_collection.h"
#include "core/repositories/admin_families.h"

class AdminCategoryService : public AdminCollection<AdminCategoryFamily> {
public:
    using AdminCollection::AdminCollection;

    QCoro::Task<CategoryModel> create(const CategoryModel& category)
    {
        return AdminCollection::create(category.toJson());
    }
    // The body is the caller's map (the category holder passes the category's JSON form).
    QCoro::Task<CategoryModel> update(Json body, const QString& slug)
    {
        return AdminCollection::update(std::move(body), slug);
    }
};
