/*
 * Counts reserved bytes under a mutex; destroying a Reservation returns its bytes and wakes the
 * waiters.
 */
#include "ui/pictures/decode_budget.h"

#include <algorithm>

DecodeBudget::Reservation DecodeBudget::reserve(qint64 bytes)
{
    bytes = std::max<qint64>(0, bytes);
    std::unique_lock lock(m_lock);
    // With a limit of 96 and 60 reserved, asking for 50 waits.
    m_freed.wait(lock, [&] { return m_reserved == 0 || m_reserved + bytes <= m_limit; });
    m_reserved += bytes;
    m_peak = std::max(m_peak, m_reserved);
    return Reservation(*this, bytes);
}

qint64 DecodeBudget::peak() const
{
    const std::lock_guard lock(m_lock);
    return m_peak;
}

qint64 DecodeBudget::reserved() const
{
    const std::lock_guard lock(m_lock);
    return m_reserved;
}

void DecodeBudget::release(qint64 bytes)
{
    {
        const std::lock_guard lock(m_lock);
        m_reserved -= bytes;
    }
    // Waiters want different amounts, so all recheck whether theirs fits.
    m_freed.notify_all();
}
