/*
 * Counts the bytes promised to jobs, allocating none of them.
 */
#include "cli/memory_budget.h"

#include <algorithm>

namespace quorvel::cli {

MemoryBudget::Share MemoryBudget::Take(std::uint64_t bytes) {
    std::unique_lock lock(m_mutex);
    // The min keeps the subtraction from wrapping: with a budget of 100 and 150 held, 0 is free.
    m_given.wait(lock, [&] { return m_held == 0 || bytes <= m_bytes - std::min(m_held, m_bytes); });
    m_held += bytes;
    return Share(*this, bytes);
}

std::uint64_t MemoryBudget::Held() const {
    const std::lock_guard lock(m_mutex);
    return m_held;
}

void MemoryBudget::Give(std::uint64_t bytes) {
    {
        const std::lock_guard lock(m_mutex);
        m_held -= bytes;
    }
    // Waiters need different amounts, so all of them check again.
    m_given.notify_all();
}

}  // namespace quorvel::cli
