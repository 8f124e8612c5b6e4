#pragma once

#include "core/repositories/admin_book_service.h"
#include "cubit/shared/admin_record_cubit.h"

// show(slug); store(MultipartForm); update(MultipartForm, slug).
using AdminBookCubit = AdminRecordCubit<AdminBookService>;
using AdminBookState = AdminBookCubit::State;
using AdminBookInitial = AdminBookCubit::States::Initial;
using AdminBookLoading = AdminBookCubit::States::Loading;
using AdminBookLoaded = AdminBookCubit::States::Loaded;
using AdminBookSuccess = AdminBookCubit::States::Success;
using AdminBookFailure = AdminBookCubit::States::Failure;
