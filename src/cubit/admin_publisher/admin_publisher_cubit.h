#pragma once

#include "core/repositories/admin_publisher_service.h"
#include "cubit/shared/admin_record_cubit.h"

// show(slug); store(Publisher); update(Publisher, slug).
using AdminPublisherCubit = AdminRecordCubit<AdminPublisherService>;
SILVERBROOK_ADMIN_STATE_NAMES(Publisher)
