#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QString>
#include <exception>
#include <optional>

// Runs a task to its end in a nested event loop and gives its result or rethrows
// its failure. (QCoro::waitFor never returns when the task throws.)
template <class T> T awaitTask(QCoro::Task<T>&& task, int timeoutMs = 30000)
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = [](QCoro::Task<T> t, auto& out, std::exception_ptr& err, bool& finished) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                out = true;
            } else {
                out = co_await std::move(t);
            }
        } catch (...) {
            err = std::current_exception();
        }
        finished = true;
    };
    auto running = runner(std::move(task), result, error, done);
    QDeadlineTimer deadline(timeoutMs);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    if (!done)
        qFatal("a task did not finish within %d ms", timeoutMs);
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// The text of the failure a task ends with; empty when it succeeded.
template <class T> QString failureText(QCoro::Task<T>&& task, int timeoutMs = 30000)
{
    try {
        awaitTask(std::move(task), timeoutMs);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}
