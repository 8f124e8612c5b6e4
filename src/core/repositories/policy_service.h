#pragma once

#include "core/service/services.h"
#include "models/policy.h"

// The library's loan rules (GET and PUT /admin/policy).
class PolicyService : public Services {
public:
    using Services::Services;

    QCoro::Task<Policy> fetch();
    // Sends only the fields in `changes`; the reply is the whole policy.
    QCoro::Task<Policy> update(Json changes);
};
