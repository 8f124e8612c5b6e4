#include "work_pool.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

namespace sb {

WorkPool::WorkPool(unsigned workers, std::size_t queueLimit)
    : m_limit(queueLimit)
{
    for (unsigned i = 0; i < (workers ? workers : 1); ++i)
        m_threads.emplace_back([this] { work(); });
}

WorkPool::~WorkPool()
{
    close();
}

bool WorkPool::reserve()
{
    std::lock_guard lock(m_mutex);
    // Places: the threads that run plus the queue behind them.
    if (m_closing || m_reserved + m_queue.size() + m_running >= m_threads.size() + m_limit)
        return false;
    ++m_reserved;
    return true;
}

void WorkPool::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        --m_reserved;
        m_queue.push_back(std::move(job));
    }
    // All: when closing, the threads with nothing left to do must hear it too.
    m_ready.notify_all();
}

void WorkPool::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_ready.notify_all();
    for (auto& thread : m_threads) {
        if (thread.joinable())
            thread.join();
    }
}

void WorkPool::work()
{
    // Linux gives each thread its own nice value. At 19 a worker yields the
    // processor to an event loop that wakes up at once, and still has every
    // cycle the event loops leave.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_ready.wait(lock, [this] { return !m_queue.empty() || (m_closing && m_reserved == 0); });
        if (m_queue.empty())
            return;
        auto job = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_running;
        lock.unlock();
        try {
            job();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "silverbrook-server: background work failed: %s\n", e.what());
        }
        lock.lock();
        --m_running;
    }
}

}  // namespace sb
