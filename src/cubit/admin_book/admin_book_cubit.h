#pragma once

#include "core/repositories/admin_book_service.h"
#include "cubit/shared/admin_record_cubit.h"

// show(slug); store(MultipartForm); update(MultipartForm, slug).
using AdminBookCubit = AdminRecordCubit<AdminBookService>;
SILVERBROOK_ADMIN_STATE_NAMES(Book)
