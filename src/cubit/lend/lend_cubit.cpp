#include "cubit/lend/lend_cubit.h"

#include "core/repositories/lend_service.h"

#include <QPointer>

QCoro::Task<void> LendCubit::store(Lend lend, QString slug)
{
    QPointer<CubitBase> alive(this);
    publish(LendLoading{});
    LendState next;
    try {
        auto request = LendService(settings_).store(lend, slug);
        const Lend created = co_await std::move(request);
        next = LendSuccess{Pagination<Lend>{1, 1, 1, {created}}, {created}};
    } catch (const std::exception& e) {
        next = LendError{messageOf(e)};
    }
    if (alive) publish(std::move(next));
}
