#pragma once

#include "core/service/failures.h"
#include "core/service/service_settings.h"
#include "cubit/shared/cubit.h"

#include <QString>
#include <variant>

// The states of one administration holder: Initial and Loading without fields,
// Loaded (after show) and Success (after store or update) with the record the
// service sent, Failure with the message. Records of one kind compare by value.
template <class Record> struct AdminRecordStates {
    struct Initial {
        bool operator==(const Initial&) const = default;
    };
    struct Loading {
        bool operator==(const Loading&) const = default;
    };
    struct Loaded {
        Record record;
        bool operator==(const Loaded&) const = default;
    };
    struct Success {
        Record record;
        bool operator==(const Success&) const = default;
    };
    struct Failure {
        QString message;
        bool operator==(const Failure&) const = default;
    };
    using State = std::variant<Initial, Loading, Loaded, Success, Failure>;
};

// One administration holder: show, store and update through the family's endpoint
// wrapper, each publishing Loading and then the outcome. Written once for all six
// families. store and update take exactly what the wrapper's create and update
// take; the category holder adapts update (see AdminCategoryCubit).
//
// Every operation completes after its last state is published, with that state (so
// a screen can tell the outcome of its own call from states other calls publish),
// and never fails.
template <class Service>
class AdminRecordCubit : public Cubit<typename AdminRecordStates<typename Service::Record>::State> {
public:
    using Record = typename Service::Record;
    using Key = typename Service::Key;
    using States = AdminRecordStates<Record>;
    using State = typename States::State;

    explicit AdminRecordCubit(ServiceSettings settings)
        : Cubit<State>(typename States::Initial{})
        , m_settings(std::move(settings))
    {
    }

    QCoro::Task<State> show(Key key)
    {
        return run<typename States::Loaded>([key](Service service) { return service.show(key); });
    }

    template <class... Args> QCoro::Task<State> store(Args... args)
    {
        return run<typename States::Success>([args...](Service service) { return service.create(args...); });
    }

    template <class... Args> QCoro::Task<State> update(Args... args)
    {
        return run<typename States::Success>([args...](Service service) { return service.update(args...); });
    }

protected:
    // Publishes Loading, makes a new wrapper for this one call, and publishes
    // Outcome with the service's record or Failure with the text.
    template <class Outcome, class Call> QCoro::Task<State> run(Call call)
    {
        this->publish(typename States::Loading{});
        return this->settleTo(
            call(Service(m_settings)), [](Record record) { return Outcome{std::move(record)}; },
            [](const QString& message) { return typename States::Failure{message}; });
    }

    ServiceSettings m_settings;
};

// The names of one family's states: Admin<Kind>State, Admin<Kind>Initial, …
#define SILVERBROOK_ADMIN_STATE_NAMES(Kind)                                                                            \
    using Admin##Kind##State = Admin##Kind##Cubit::State;                                                              \
    using Admin##Kind##Initial = Admin##Kind##Cubit::States::Initial;                                                  \
    using Admin##Kind##Loading = Admin##Kind##Cubit::States::Loading;                                                  \
    using Admin##Kind##Loaded = Admin##Kind##Cubit::States::Loaded;                                                    \
    using Admin##Kind##Success = Admin##Kind##Cubit::States::Success;                                                  \
    using Admin##Kind##Failure = Admin##Kind##Cubit::States::Failure;
