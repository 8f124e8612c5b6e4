#pragma once

#include "core/service/reply_shapes.h"
#include "core/service/services.h"

// Lists the roles for the user forms: always page 1 with up to 1000 roles.
class AdminRoleService : public Services {
public:
    using Services::Services;

    QCoro::Task<Pagination<Role>> fetch()
    {
        return unpack(
            get(QStringLiteral("/admin/roles"),
                {{QStringLiteral("page"), QStringLiteral("1")}, {QStringLiteral("limit"), QStringLiteral("1000")}}),
            &pageReply<Role>);
    }
};
