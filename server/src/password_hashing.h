// Password and code hashes for the request handlers. Each hash (Argon2id) is
// tens of milliseconds of one processor: they run on threads of their own, fewer
// than the processors, at the system's idle priority, so that a catalogue read
// never waits for one. The handler that asks waits without a processor, and
// does its database work at its own priority: no lock is held by a thread this low.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "work_pool.h"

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

    // As hashSecret, verifySecret and spendVerificationEffort (crypto.h).
    std::string hash(std::string_view secret);
    bool verify(std::string_view hash, std::string_view secret);
    void spendVerificationEffort(std::string_view secret);

private:
    // Runs `work` on a hashing thread and waits for it; here, when the pool is
    // closing (the server stops), so that every request in hand is still answered.
    template <class Result> Result onHashingThread(std::function<Result()> work);

    WorkPool m_pool;
};

}  // namespace sb
