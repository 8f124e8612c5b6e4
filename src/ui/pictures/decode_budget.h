#pragma once

#include <QtGlobal>
#include <condition_variable>
#include <mutex>

// The memory the pictures being decoded may hold at once. Each decode reserves what
// its read takes before it starts and waits while the others' reservations would
// leave too little; one larger than the whole budget waits until it is alone, so no
// picture is refused here for its size. Shared by the decoding threads.
class DecodeBudget {
public:
    explicit DecodeBudget(qint64 bytes)
        : m_limit(bytes)
    {
    }

    class Reservation {
    public:
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;
        ~Reservation() { m_budget.release(m_bytes); }

    private:
        friend class DecodeBudget;
        Reservation(DecodeBudget& budget, qint64 bytes)
            : m_budget(budget)
            , m_bytes(bytes)
        {
        }
        DecodeBudget& m_budget;
        qint64 m_bytes;
    };

    [[nodiscard]] Reservation reserve(qint64 bytes);

    qint64 limit() const { return m_limit; }
    // The most reserved at once so far, and now.
    qint64 peak() const;
    qint64 reserved() const;

private:
    void release(qint64 bytes);

    const qint64 m_limit;
    mutable std::mutex m_lock;
    std::condition_variable m_freed;
    qint64 m_reserved = 0;
    qint64 m_peak = 0;
};
