#include "work_pool.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <latch>

namespace sb {

void setUpThisThread(const char* name, ThreadPriority priority)
{
    ::pthread_setname_np(::pthread_self(), name);
    if (priority == ThreadPriority::Normal)
        return;
    // Linux gives each thread its own nice value and policy. At nice 19 a
    // thread still has a share of a busy processor, and the processor counts as
    // busy when a woken thread is placed; under SCHED_IDLE it counts as free,
    // and any other thread that wakes there takes it at once.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
    if (priority == ThreadPriority::Idle) {
        sched_param none{};
        ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &none);
    }
}

WorkPool::WorkPool(unsigned workers, std::size_t queueLimit, ThreadPriority priority, const char* name)
    : m_limit(queueLimit)
{
    // Each thread names and lowers itself before the pool is taken as made:
    // what ps and /proc show of a running server is what it is.
    const unsigned count = workers ? workers : 1;
    std::latch ready(count);
    for (unsigned i = 0; i < count; ++i) {
        try {
            m_threads.emplace_back([this, priority, name, &ready] {
                setUpThisThread(name, priority);
                ready.count_down();
                work();
            });
        } catch (...) {
            ready.count_down(count - i);  // for the threads that never started
            ready.wait();
            close();
            throw;
        }
    }
    ready.wait();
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
