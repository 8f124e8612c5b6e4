#pragma once

#include "core/service/failures.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <optional>
#include <type_traits>
#include <utility>

// Runs the requests a screen makes itself (a service wrapper called directly, or a
// holder operation whose outcome only this screen wants) and hands their outcome
// back to the screen only when it still makes sense:
// - the screen is gone: nothing happens;
// - a newer call of the same guard started (a second search, a reload): the older
//   result is dropped;
// - the service ended the session: nothing happens either, the sign-in screen is the
//   answer (no failure card over it, no further request);
// - any other failure reaches `onFailure` with its user message (which may be empty
//   for a failure that has none; the screen chooses what to say then).
//
// The guard belongs to the screen (`owner`): keep it as a member.
class CallGuard {
public:
    // `onDone` takes the task's result (nothing for a task without one). A newer call
    // of this guard drops this one's outcome.
    template <class T, class Done, class Failed>
    QCoro::Task<void> run(QObject* owner, QCoro::Task<T> task, Done onDone, Failed onFailure)
    {
        return guarded(owner, std::move(task), std::move(onDone), std::move(onFailure), true);
    }

    // As run, but calls of this kind do not replace each other (two deletes in a
    // row: each one's refusal is shown).
    template <class T, class Done, class Failed>
    QCoro::Task<void> runEach(QObject* owner, QCoro::Task<T> task, Done onDone, Failed onFailure)
    {
        return guarded(owner, std::move(task), std::move(onDone), std::move(onFailure), false);
    }

    // Calls running now will hand nothing back.
    void drop() { ++m_generation; }

private:
    // A task with a result or without one, awaited the same way. (Not std::monostate:
    // QCoro's task keeps its own result in a variant that starts with one.)
    struct Nothing { };
    template <class T> using Outcome = std::conditional_t<std::is_void_v<T>, Nothing, T>;
    template <class T> static QCoro::Task<Outcome<T>> outcomeOf(QCoro::Task<T> task)
    {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            co_return Nothing{};
        } else {
            co_return co_await std::move(task);
        }
    }

    template <class T, class Done, class Failed>
    QCoro::Task<void> guarded(QObject* owner, QCoro::Task<T> task, Done onDone, Failed onFailure, bool newestOnly)
    {
        QPointer<QObject> alive(owner);
        const quint64 generation = newestOnly ? ++m_generation : 0;
        CallGuard* self = this;  // lives as long as `owner`: read only while `alive`
        const auto current = [&] { return alive && (!newestOnly || self->m_generation == generation); };
        std::optional<Outcome<T>> result;
        try {
            auto settling = outcomeOf(std::move(task));
            result.emplace(co_await std::move(settling));
        } catch (const SessionEndedError&) {
            co_return;
        } catch (const std::exception& failure) {
            if (current())
                onFailure(messageOf(failure));
            co_return;
        } catch (...) {
            // Not one of ours and without words: the screen still learns the call failed.
            if (current())
                onFailure(QString());
            co_return;
        }
        if (!current())
            co_return;
        if constexpr (std::is_void_v<T>)
            onDone();
        else
            onDone(std::move(*result));
    }

    quint64 m_generation = 0;
};
