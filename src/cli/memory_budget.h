#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace quorvel::cli {

// What the jobs of a batch may hold together: 16 pictures decoded whole at the decoders' limit
// of 64 MiB each, which keeps more processors busy than a batch meets, while --jobs 1024 over
// pictures that must be decoded whole no longer asks for tens of gigabytes.
inline constexpr std::uint64_t kBatchMemoryBytes = 1ull << 30;

// Memory the jobs of a batch share. A job takes its share before it starts and waits while the
// others hold too much for it; one that needs more than the whole budget runs once nothing else
// is held, so that every job runs.
class MemoryBudget {
public:
    explicit MemoryBudget(std::uint64_t bytes) : m_bytes(bytes) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // A share held until it is destroyed.
    class Share {
    public:
        Share(MemoryBudget& budget, std::uint64_t bytes) : m_budget(&budget), m_bytes(bytes) {}
        Share(Share&& other) noexcept : m_budget(other.m_budget), m_bytes(other.m_bytes) {
            other.m_budget = nullptr;
        }
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        Share& operator=(Share&&) = delete;
        ~Share() {
            if (m_budget) m_budget->Give(m_bytes);
        }

    private:
        MemoryBudget* m_budget;
        std::uint64_t m_bytes;
    };

    // Waits until bytes fit beside what the other shares hold, or nothing is held.
    Share Take(std::uint64_t bytes);
    std::uint64_t Held() const;

private:
    void Give(std::uint64_t bytes);

    std::uint64_t m_bytes;
    std::uint64_t m_held = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_given;
};

}  // namespace quorvel::cli
