#pragma once

#include "core/repositories/admin_author_service.h"
#include "cubit/shared/admin_record_cubit.h"

// show(slug); store(Author); update(Author, slug).
using AdminAuthorCubit = AdminRecordCubit<AdminAuthorService>;
SILVERBROOK_ADMIN_STATE_NAMES(Author)
