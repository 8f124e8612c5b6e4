#include "core/repositories/policy_service.h"

#include "core/service/reply_shapes.h"

QCoro::Task<Policy> PolicyService::fetch()
{
    return unpack(get(QStringLiteral("/admin/policy")), &recordReply<Policy>);
}

QCoro::Task<Policy> PolicyService::update(Json changes)
{
    return unpack(put(QStringLiteral("/admin/policy"), std::move(changes)), &recordReply<Policy>);
}
