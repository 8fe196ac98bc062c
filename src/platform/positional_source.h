#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <system_error>

namespace quorvel {

// Bytes that can be read at any position: a file, or bytes held in memory.
class PositionalSource {
public:
    virtual ~PositionalSource() = default;
    // The size when the source was opened; the bytes may end earlier if a file is cut short.
    virtual std::uint64_t Size() const = 0;
    // Reads up to buffer.size() bytes from offset and returns how many it read: fewer only where
    // the bytes end, or when reading failed, which sets ec.
    virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                               std::error_code& ec) = 0;
    // The bytes from offset on that are already in memory, for a reader to take without a copy;
    // empty where there are none.
    virtual std::span<const std::uint8_t> Held(std::uint64_t offset) const {
        static_cast<void>(offset);
        return {};
    }
};

// Bytes held in memory, which must outlive the source.
class MemorySource : public PositionalSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::uint64_t Size() const override { return m_bytes.size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                       std::error_code& ec) override {
        ec.clear();
        if (offset >= m_bytes.size()) return 0;
        const auto at = static_cast<std::size_t>(offset);
        const std::size_t n = std::min(buffer.size(), m_bytes.size() - at);
        std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(at), n, buffer.begin());
        return n;
    }
    std::span<const std::uint8_t> Held(std::uint64_t offset) const override {
        return offset < m_bytes.size() ? m_bytes.subspan(static_cast<std::size_t>(offset))
                                       : std::span<const std::uint8_t>{};
    }

private:
    std::span<const std::uint8_t> m_bytes;
};

}  // namespace quorvel
