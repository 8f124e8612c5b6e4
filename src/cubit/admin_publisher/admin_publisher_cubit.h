#pragma once

#include "core/repositories/admin_publisher_service.h"
#include "cubit/shared/admin_record_cubit.h"

// show(slug); store(Publisher); update(Publisher, slug).
using AdminPublisherCubit = AdminRecordCubit<AdminPublisherService>;
using AdminPublisherState = AdminPublisherCubit::State;
using AdminPublisherInitial = AdminPublisherCubit::States::Initial;
using AdminPublisherLoading = AdminPublisherCubit::States::Loading;
using AdminPublisherLoaded = AdminPublisherCubit::States::Loaded;
using AdminPublisherSuccess = AdminPublisherCubit::States::Success;
using AdminPublisherFailure = AdminPublisherCubit::States::Failure;
