// Password and code hashes for the request handlers. Each hash (Argon2id) is
// tens of milliseconds of one processor: they run on threads of their own, fewer
// than the processors, at the system's idle priority, so that a catalogue read
// never waits for one. The handler that asks waits without a processor, and
// does its database work at its own priority: no lock the server's other
// threads take is held by a thread this low (see Request below).
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sb {

// The processors this process may run on (its affinity: taskset, cpusets).
unsigned usableProcessors();
// Hashing threads for that many processors: half of them, at least one and at
// most two (each hash takes 19 MiB; two already sign in a class of thirty in
// well under a second).
unsigned defaultHashThreads(unsigned processors);

class PasswordHashing {
public:
    explicit PasswordHashing(unsigned threads);
    // Hashes still asked for are made, then the threads end.
    ~PasswordHashing();
    PasswordHashing(const PasswordHashing&) = delete;
    PasswordHashing& operator=(const PasswordHashing&) = delete;

    // As hashSecret, verifySecret and spendVerificationEffort (crypto.h).
    std::string hash(std::string_view secret);
    bool verify(std::string_view hash, std::string_view secret);
    void spendVerificationEffort(std::string_view secret);

private:
    // One hash asked for. It lives on the asking thread's stack, so that a
    // hashing thread allocates nothing another thread frees and frees nothing
    // another allocated: either takes the lock of the other thread's heap,
    // which a hashing thread stopped mid-way (as every other thread may stop
    // it) would hold for as long as they keep it off the processor.
    struct Request {
        const std::function<void()>& work;
        std::exception_ptr failure;
        bool done = false;
        Request* next = nullptr;
    };
    // Runs `work` on a hashing thread and waits for it; here once the threads
    // are ending, so that every request in hand is still answered.
    void run(const std::function<void()>& work);
    void serve();

    std::mutex m_mutex;
    std::condition_variable m_asked;  // a request queued, or the threads are to end
    std::condition_variable m_answered;
    Request* m_first = nullptr;
    Request* m_last = nullptr;
    bool m_ending = false;
    std::vector<std::thread> m_threads;
};

}  // namespace sb
