#pragma once

#include "core/repositories/admin_author_service.h"
#include "cubit/shared/admin_record_cubit.h"

// show(slug); store(Author); update(Author, slug).
using AdminAuthorCubit = AdminRecordCubit<AdminAuthorService>;
using AdminAuthorState = AdminAuthorCubit::State;
using AdminAuthorInitial = AdminAuthorCubit::States::Initial;
using AdminAuthorLoading = AdminAuthorCubit::States::Loading;
using AdminAuthorLoaded = AdminAuthorCubit::States::Loaded;
using AdminAuthorSuccess = AdminAuthorCubit::States::Success;
using AdminAuthorFailure = AdminAuthorCubit::States::Failure;
