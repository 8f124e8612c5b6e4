#pragma once

// Every record of the library service, complete. Include this rather than the
// single headers: the records refer to one another.
#include "models/author.h"
#include "models/book.h"
#include "models/book_group.h"
#include "models/copy.h"
#include "models/date_time.h"
#include "models/lend.h"
#include "models/pagination.h"
#include "models/policy.h"
#include "models/role.h"
#include "models/user.h"

#include <functional>

#define SILVERBROOK_STD_HASH(Type)                                                                                     \
    template <> struct std::hash<Type> {                                                                               \
        std::size_t operator()(const Type& v) const noexcept { return v.hash(); }                                      \
    };
SILVERBROOK_STD_HASH(DateTime)
SILVERBROOK_STD_HASH(Role)
SILVERBROOK_STD_HASH(User)
SILVERBROOK_STD_HASH(Author)
SILVERBROOK_STD_HASH(CategoryModel)
SILVERBROOK_STD_HASH(Publisher)
SILVERBROOK_STD_HASH(Book)
SILVERBROOK_STD_HASH(Lend)
SILVERBROOK_STD_HASH(Pagination<Book>)
#undef SILVERBROOK_STD_HASH
