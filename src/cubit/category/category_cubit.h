#pragma once

#include "core/service/service_settings.h"
#include "cubit/category/category_state.h"

// The category list, or one category and its books, page by page.
class CategoryCubit : public PagedListCubit<CategoryInitial, CategoryDataLoaded> {
public:
    explicit CategoryCubit(ServiceSettings settings)
        : m_settings(std::move(settings))
    {
    }

    // The next page of the category list.
    QCoro::Task<void> fetch();
    // The next page of one category's books.
    QCoro::Task<void> show(QString slug);

private:
    ServiceSettings m_settings;
};
