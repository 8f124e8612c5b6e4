#pragma once

#include "core/repositories/admin_lend_service.h"
#include "cubit/shared/admin_record_cubit.h"

// show(id); store(Lend); update(id, Lend).
using AdminLendCubit = AdminRecordCubit<AdminLendService>;
using AdminLendState = AdminLendCubit::State;
using AdminLendInitial = AdminLendCubit::States::Initial;
using AdminLendLoading = AdminLendCubit::States::Loading;
using AdminLendLoaded = AdminLendCubit::States::Loaded;
using AdminLendSuccess = AdminLendCubit::States::Success;
using AdminLendFailure = AdminLendCubit::States::Failure;
