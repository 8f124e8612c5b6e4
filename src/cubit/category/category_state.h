#pragma once

#include "cubit/shared/paged_list.h"

struct CategoryInitial {
    bool operator==(const CategoryInitial&) const = default;
};

// In list use the envelope is the last page of categories; in single-category use
// it is the holder's own envelope of the category's books received so far.
using CategoryPagination = std::variant<Pagination<CategoryModel>, Pagination<Book>>;

struct CategoryDataLoaded : PagedListData<CategoryDataLoaded, CategoryModel, CategoryPagination> {
    const std::vector<CategoryModel>& categories() const { return items; }

    static CategoryDataLoaded empty()
    {
        CategoryDataLoaded d;
        d.pagination = Pagination<CategoryModel>{0, 1, 0, {}};
        return d;
    }
};

using CategoryState = std::variant<CategoryInitial, CategoryDataLoaded>;
