#pragma once

#include "core/service/failures.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <optional>
#include <type_traits>
#include <utility>

template <class Task> struct TaskResult;
template <class T> struct TaskResult<QCoro::Task<T>> {
    using type = T;
};

// The part of every state holder that Qt needs: its signal. Screens connect to
// stateChanged() and read state(); they see only states published after they
// connected.
class CubitBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void stateChanged();
};

// A state holder: holds one immutable state record (a std::variant of the area's
// records) and publishes a new one for every change. A record equal to the one
// held is not published.
template <class State> class Cubit : public CubitBase {
public:
    using StateType = State;

    explicit Cubit(State initial)
        : m_state(std::move(initial))
    {
    }

    const State& state() const { return m_state; }

    template <class Kind> bool holds() const { return std::holds_alternative<Kind>(m_state); }

protected:
    void publish(State next)
    {
        if (next == m_state)
            return;
        m_state = std::move(next);
        Q_EMIT stateChanged();
    }

    // The end of every operation: waits for the request, then publishes what
    // outcome makes of its result (no argument for a request without one), or
    // what failure makes of the failure's text. Both run only while the holder
    // still exists, so they may read the state held when the reply arrives.
    //
    // When the service ended the session the sign-in screen is already on its
    // way and the operation has no outcome to show: the holder goes back to rest
    // (its first record, the initial one), so nothing stays loading and no screen
    // shows a failure for it.
    template <class Pending, class Outcome, class Failure>
    QCoro::Task<void> settle(Pending pending, Outcome outcome, Failure failure)
    {
        auto settling = settleTo(std::move(pending), std::move(outcome), std::move(failure));
        co_await std::move(settling);
    }

    // settle, completing with the record this operation ended in (the one it
    // published, or would have published had it not equalled the held one); the
    // initial record when the holder went away or the session ended.
    template <class Pending, class Outcome, class Failure>
    QCoro::Task<State> settleTo(Pending pending, Outcome outcome, Failure failure)
    {
        QPointer<CubitBase> alive(this);
        std::optional<State> next;
        QString message;
        try {
            if constexpr (std::is_void_v<typename TaskResult<Pending>::type>) {
                co_await std::move(pending);
                if (alive)
                    next = outcome();
            } else {
                auto result = co_await std::move(pending);
                if (alive)
                    next = outcome(std::move(result));
            }
        } catch (const SessionEndedError&) {
            next = State{};
        } catch (const std::exception& e) {
            message = messageOf(e);
        }
        if (!alive)
            co_return State{};
        State ended = next ? std::move(*next) : State(failure(message));
        publish(ended);
        co_return ended;
    }

private:
    State m_state;
};
