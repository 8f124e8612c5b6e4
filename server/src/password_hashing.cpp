/*
 * Runs password hashing on a few threads while the caller waits. The public calls hand a lambda to
 * run, which links a request into a first-in, first-out list; serve takes it off and answers
 * through the request itself. m_mutex guards the list and the flags and is released while a hash
 * is computed.
 */
#include "password_hashing.h"

#include <sched.h>

#include <algorithm>
#include <latch>

#include "crypto.h"
#include "work_pool.h"

namespace sb {

unsigned usableProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return 1;
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
}

unsigned defaultHashThreads(unsigned processors)
{
    // One processor gives 0, raised to 1; three give 1; four or more give 2.
    return std::clamp(processors / 2, 1u, 2u);
}

PasswordHashing::PasswordHashing(unsigned threads)
{
    const unsigned count = std::max(threads, 1u);
    std::latch ready(count);
    for (unsigned i = 0; i < count; ++i) {
        m_threads.emplace_back([this, &ready] {
            setUpThisThread("sb-hashing", ThreadPriority::Idle);
            ready.count_down();
            serve();
        });
    }
    // The threads refer to the local latch, so the constructor must not return before each has
    // counted down.
    ready.wait();
}

PasswordHashing::~PasswordHashing()
{
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_asked.notify_all();
    for (auto& thread : m_threads)
        thread.join();
}

void PasswordHashing::run(const std::function<void()>& work)
{
    Request request{work};
    std::unique_lock lock(m_mutex);
    if (m_ending) {
        lock.unlock();
        work();
        return;
    }
    (m_last ? m_last->next : m_first) = &request;
    m_last = &request;
    m_asked.notify_one();
    m_answered.wait(lock, [&request] { return request.done; });
    if (request.failure)
        std::rethrow_exception(request.failure);
}

void PasswordHashing::serve()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_asked.wait(lock, [this] { return m_first || m_ending; });
        if (!m_first)
            return;
        Request* request = m_first;
        m_first = request->next;
        if (!m_first)
            m_last = nullptr;
        lock.unlock();
        try {
            request->work();
        } catch (...) {
            // An exception leaving the thread's function would end the process; run rethrows it on
            // the asking thread.
            request->failure = std::current_exception();
        }
        lock.lock();
        // Once done is set and the lock is free, the asker may return and its request is gone, so
        // nothing may touch it afterwards. Askers share one condition variable and check their own
        // flags; waking just one could reach the wrong one.
        request->done = true;
        m_answered.notify_all();
    }
}

std::string PasswordHashing::hash(std::string_view secret)
{
    // Copied into room made here: the string the hashing thread made stays
    // its own to free (see Request).
    std::string made;
    // With this room, assign copies a hash of up to 128 characters without allocating on the
    // hashing thread.
    made.reserve(128);
    run([&] {
        const std::string text = hashSecret(secret);
        made.assign(text.data(), text.size());
    });
    return made;
}

bool PasswordHashing::verify(std::string_view hash, std::string_view secret)
{
    bool matches = false;
    run([&] { matches = verifySecret(hash, secret); });
    return matches;
}

void PasswordHashing::spendVerificationEffort(std::string_view secret)
{
    run([&] { sb::spendVerificationEffort(secret); });
}

}  // namespace sb
