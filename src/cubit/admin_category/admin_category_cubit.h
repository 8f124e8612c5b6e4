#pragma once

#include "core/repositories/admin_category_service.h"
#include "cubit/shared/admin_record_cubit.h"

// show(slug); store(CategoryModel); update(CategoryModel, slug). The wrapper's
// update takes a body map, which this holder makes from the category.
class AdminCategoryCubit : public AdminRecordCubit<AdminCategoryService> {
public:
    using AdminRecordCubit::AdminRecordCubit;

    QCoro::Task<State> update(CategoryModel category, QString slug)
    {
        return run<States::Success>(
            [body = category.toJson(), slug](AdminCategoryService service) { return service.update(body, slug); });
    }
};
SILVERBROOK_ADMIN_STATE_NAMES(Category)
