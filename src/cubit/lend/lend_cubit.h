#pragma once

#include "core/service/service_settings.h"
#include "cubit/lend/lend_state.h"
#include "cubit/shared/cubit.h"

// Borrowing: asks the service for a lend of one book.
class LendCubit : public Cubit<LendState> {
public:
    explicit LendCubit(ServiceSettings settings)
        : Cubit(LendInitial{})
        , m_settings(std::move(settings))
    {
    }

    // Completes after its last state is published; never fails.
    QCoro::Task<void> store(Lend lend, QString slug);

private:
    ServiceSettings m_settings;
};
