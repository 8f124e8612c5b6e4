#pragma once

#include "core/repositories/admin_lend_service.h"
#include "cubit/shared/admin_record_cubit.h"

// show(id); store(Lend); update(id, Lend).
using AdminLendCubit = AdminRecordCubit<AdminLendService>;
SILVERBROOK_ADMIN_STATE_NAMES(Lend)
