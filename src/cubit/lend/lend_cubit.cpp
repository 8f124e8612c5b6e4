/*
 * Stores a lend and publishes loading, then success or error.
 */
#include "cubit/lend/lend_cubit.h"

#include "core/repositories/lend_service.h"

QCoro::Task<void> LendCubit::store(Lend lend, QString slug)
{
    publish(LendLoading{});
    return settle(
        LendService(m_settings).store(lend, slug),
        [](Lend created) {
            // The one created lend is given as page 1 of 1 with one record, and again as the list.
            return LendSuccess{Pagination<Lend>{1, 1, 1, {created}}, {created}};
        },
        [](const QString& message) { return LendError{message}; });
}
