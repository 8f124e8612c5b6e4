#pragma once

#include "core/repositories/page_sizes.h"
#include "core/service/reply_shapes.h"
#include "core/service/services.h"

// Lists the roles for the user forms: always page 1, the whole list.
class AdminRoleService : public Services {
public:
    using Services::Services;

    QCoro::Task<Pagination<Role>> fetch()
    {
        return unpack(get(QStringLiteral("/admin/roles"),
                          {{QStringLiteral("page"), QStringLiteral("1")},
                              {QStringLiteral("limit"), QString::number(PageSize::whole)}}),
            pageOfAtMost<Role>(PageSize::whole));
    }
};
