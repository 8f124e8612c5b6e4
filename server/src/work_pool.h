// A fixed set of threads for slow work (sign-ins, password hashes, book saves)
// that must not hold up the event loops, with a bounded queue: when it is full
// the caller is told so at once instead of waiting behind everybody else.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sb {

// How the pool's threads compete for the processors with the event loops.
enum class ThreadPriority {
    Normal,  // as the event loops: for work that takes locks others wait for
    Low,  // nice 19: yields to the event loops, still has every cycle they leave
    // SCHED_IDLE (nice 19 where the system refuses it): runs only on a processor
    // nothing else wants, and gives it up the moment another thread wakes there.
    // For pure computation only: a thread this low must hold no lock.
    Idle,
};

// Names the calling thread (at most 15 characters) and lowers it to `priority`.
void setUpThisThread(const char* name, ThreadPriority priority);

class WorkPool {
public:
    // `queueLimit` jobs may wait besides the `workers` that run. `name` (at
    // most 15 characters) names the threads in ps, top and /proc.
    WorkPool(unsigned workers, std::size_t queueLimit, ThreadPriority priority, const char* name);
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // Holds a place for one job; false when every place is taken or the pool
    // is closing. Each successful reserve() must be followed by one post().
    bool reserve();
    void post(std::function<void()> job);
    // Takes no more work, finishes what was reserved or queued and ends the threads.
    void close();

private:
    void work();
    std::size_t m_limit;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_queue;
    std::size_t m_reserved = 0;  // reserved, not yet posted
    std::size_t m_running = 0;
    bool m_closing = false;
    std::vector<std::thread> m_threads;
};

}  // namespace sb
