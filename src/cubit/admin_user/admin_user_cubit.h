#pragma once

#include "core/repositories/admin_user_service.h"
#include "cubit/shared/admin_record_cubit.h"

// show(id); store(password, confirmation, User);
// update(id, optional password, optional confirmation, User).
using AdminUserCubit = AdminRecordCubit<AdminUserService>;
SILVERBROOK_ADMIN_STATE_NAMES(User)
