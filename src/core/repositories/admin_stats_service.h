#pragma once

#include "core/service/services.h"
#include "models/library_stats.h"

// The dashboard's figures, one request.
class AdminStatsService : public Services {
public:
    using Services::Services;

    QCoro::Task<LibraryStats> fetch();
};
