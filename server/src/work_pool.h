// A fixed set of threads for slow work (password hashing) that must not hold
// up the event loops, with a bounded queue: when it is full the caller is told
// so at once instead of waiting behind everybody else.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sb {

class WorkPool {
public:
    // `queueLimit` jobs may wait besides the `workers` that run. The threads
    // run at the lowest priority, so that reads stay quick while the
    // processors are busy hashing.
    WorkPool(unsigned workers, std::size_t queueLimit);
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
