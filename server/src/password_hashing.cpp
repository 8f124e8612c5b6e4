#include "password_hashing.h"

#include <sched.h>

#include <algorithm>
#include <future>
#include <memory>

#include "crypto.h"

namespace sb {

namespace {
// Only handlers of the server's workers hash, and each waits for its own hash:
// the queue never holds more than there are such threads.
constexpr std::size_t queueLimit = 1024;
}  // namespace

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
    return std::clamp(processors / 2, 1u, 2u);
}

PasswordHashing::PasswordHashing(unsigned threads)
    : m_pool(threads, queueLimit, ThreadPriority::Idle, "sb-hashing")
{
}

template <class Result> Result PasswordHashing::onHashingThread(std::function<Result()> work)
{
    if (!m_pool.reserve())
        return work();
    // Shared with the job: the hashing thread may still be leaving the task
    // when this thread, woken by its result, goes on.
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
    auto result = task->get_future();
    m_pool.post([task] { (*task)(); });
    return result.get();
}

std::string PasswordHashing::hash(std::string_view secret)
{
    return onHashingThread<std::string>([secret] { return hashSecret(secret); });
}

bool PasswordHashing::verify(std::string_view hash, std::string_view secret)
{
    return onHashingThread<bool>([hash, secret] { return verifySecret(hash, secret); });
}

void PasswordHashing::spendVerificationEffort(std::string_view secret)
{
    onHashingThread<void>([secret] { sb::spendVerificationEffort(secret); });
}

}  // namespace sb
