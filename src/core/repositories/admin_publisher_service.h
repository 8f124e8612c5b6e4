#pragma once

#include "core/repositories/admin_collection.h"
#include "core/repositories/admin_families.h"

using AdminPublisherService = AdminRecordService<AdminPublisherFamily>;
