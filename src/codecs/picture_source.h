#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <system_error>
#include <vector>

#include "platform/picture_cause.h"
#include "platform/positional_source.h"

namespace quorvel {

// A picture's bytes with their first kHeadBytes read once, to tell the format: whatever is read
// there afterwards comes from memory, so no byte of the head is read from the file twice.
class HeadedSource final : public PositionalSource {
public:
    static constexpr std::size_t kHeadBytes = 64 * 1024;

    // Null with ec set when reading the head fails.
    static std::unique_ptr<HeadedSource> Read(std::unique_ptr<PositionalSource> source,
                                              std::error_code& ec);

    // The first bytes, all of them when the source is shorter than kHeadBytes.
    std::span<const std::uint8_t> Head() const { return m_head; }

    std::uint64_t Size() const override { return m_source->Size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                       std::error_code& ec) override;
    std::span<const std::uint8_t> Held(std::uint64_t offset) const override;

private:
    explicit HeadedSource(std::unique_ptr<PositionalSource> source) : m_source(std::move(source)) {}

    std::unique_ptr<PositionalSource> m_source;
    std::vector<std::uint8_t> m_read;  // the head, unless the source holds it already
    std::span<const std::uint8_t> m_head;
};

// A source read front to back through a buffer, so that a decoder never holds more of a file
// than it asks for; bytes the source holds in memory are taken from there.
class SourceReader {
public:
    explicit SourceReader(std::unique_ptr<PositionalSource> source);

    // Up to buffer.size() bytes; fewer only at the end of the data or when reading failed.
    std::size_t Read(std::span<std::uint8_t> buffer);
    // True once a read failed for another reason than the end of the data.
    bool Failed() const { return m_failed; }

private:
    static constexpr std::size_t kBufferBytes = 64 * 1024;

    bool Refill();

    std::unique_ptr<PositionalSource> m_source;
    std::vector<std::uint8_t> m_buffer;      // empty when the source holds all of its bytes
    std::span<const std::uint8_t> m_window;  // read and not yet handed out
    std::uint64_t m_next = 0;                // position after the window
    bool m_failed = false;
};

// The rest of the source, at most limit bytes: tooLarge when there are more, fileError when a
// read fails.
PictureCause ReadAllBytes(SourceReader& source, std::uint64_t limit,
                          std::vector<std::uint8_t>& bytes);

}  // namespace quorvel
