#pragma once

#include "core/repositories/admin_user_service.h"
#include "cubit/shared/admin_record_cubit.h"

// show(id); store(password, confirmation, User);
// update(id, optional password, optional confirmation, User).
using AdminUserCubit = AdminRecordCubit<AdminUserService>;
using AdminUserState = AdminUserCubit::State;
using AdminUserInitial = AdminUserCubit::States::Initial;
using AdminUserLoading = AdminUserCubit::States::Loading;
using AdminUserLoaded = AdminUserCubit::States::Loaded;
using AdminUserSuccess = AdminUserCubit::States::Success;
using AdminUserFailure = AdminUserCubit::States::Failure;
