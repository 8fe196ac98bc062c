#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <system_error>
#include <vector>

#include "platform/positional_source.h"

namespace quorvel::testing {

// Bytes read at positions as from a file, none of them held in memory, counting how often each
// byte is read. The counts are shared, so that they outlive the source in a decoder's hands.
class CountingSource : public PositionalSource {
public:
    explicit CountingSource(std::vector<std::uint8_t> bytes)
        : m_bytes(std::move(bytes)), m_reads(std::make_shared<std::vector<int>>(m_bytes.size())) {}

    std::uint64_t Size() const override { return m_bytes.size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                       std::error_code& ec) override {
        const std::size_t n = m_memory.ReadAt(offset, buffer, ec);
        for (std::size_t i = 0; i < n; ++i) ++(*m_reads)[static_cast<std::size_t>(offset) + i];
        return n;
    }

    std::shared_ptr<const std::vector<int>> Reads() const { return m_reads; }

private:
    std::vector<std::uint8_t> m_bytes;
    MemorySource m_memory{m_bytes};
    std::shared_ptr<std::vector<int>> m_reads;
};

}  // namespace quorvel::testing
