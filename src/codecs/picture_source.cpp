/*
 * Serves a picture's bytes from memory where it can and from the underlying source where it must.
 * HeadedSource answers any offset and joins its kept head to what lies beyond; SourceReader moves
 * forward only, handing out a window that Refill replaces once it is used up. ReadAllBytes gathers
 * what the reader still has, in chunks and under a limit.
 */
#include "codecs/picture_source.h"

#include <algorithm>
#include <new>

namespace quorvel {

std::unique_ptr<HeadedSource> HeadedSource::Read(std::unique_ptr<PositionalSource> source,
                                                 std::error_code& ec) {
    ec.clear();
    std::unique_ptr<HeadedSource> headed(new HeadedSource(std::move(source)));
    const std::span<const std::uint8_t> held = headed->m_source->Held(0);
    // Bytes held in memory serve as the head only if they reach kHeadBytes or the end: 1000 for a
    // source of 1000 bytes, 65536 for one of 200000.
    if (!held.empty() &&
        held.size() >= std::min<std::uint64_t>(headed->m_source->Size(), kHeadBytes)) {
        headed->m_head = held.first(std::min(held.size(), kHeadBytes));
        return headed;
    }
    headed->m_read.resize(kHeadBytes);
    headed->m_read.resize(headed->m_source->ReadAt(0, headed->m_read, ec));
    if (ec) return nullptr;
    // Set after the resizing, which could move the bytes the span points to.
    headed->m_head = headed->m_read;
    return headed;
}

std::size_t HeadedSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                                 std::error_code& ec) {
    ec.clear();
    std::size_t count = 0;
    if (offset < m_head.size()) {
        const auto at = static_cast<std::size_t>(offset);
        count = std::min(buffer.size(), m_head.size() - at);
        std::copy_n(m_head.begin() + static_cast<std::ptrdiff_t>(at), count, buffer.begin());
    }
    // A head shorter than kHeadBytes is the whole of the bytes.
    if (count == buffer.size() || m_head.size() < kHeadBytes) return count;
    // With a full head of 65536 bytes, a read of 1000 at 65000 takes 536 from memory and asks the
    // source for 464 at 65536.
    return count + m_source->ReadAt(std::max<std::uint64_t>(offset, m_head.size()),
                                    buffer.subspan(count), ec);
}

std::span<const std::uint8_t> HeadedSource::Held(std::uint64_t offset) const {
    if (offset < m_head.size()) return m_head.subspan(static_cast<std::size_t>(offset));
    return m_head.size() < kHeadBytes ? std::span<const std::uint8_t>{} : m_source->Held(offset);
}

SourceReader::SourceReader(std::unique_ptr<PositionalSource> source) : m_source(std::move(source)) {
    const std::span<const std::uint8_t> held = m_source->Held(0);
    if (held.empty() || held.size() < m_source->Size()) m_buffer.resize(kBufferBytes);
}

std::size_t SourceReader::Read(std::span<std::uint8_t> buffer) {
    std::size_t count = 0;
    while (count < buffer.size() && !m_failed) {
        if (m_window.empty() && !Refill()) break;
        const std::size_t n = std::min(buffer.size() - count, m_window.size());
        std::copy_n(m_window.begin(), n, buffer.begin() + static_cast<std::ptrdiff_t>(count));
        m_window = m_window.subspan(n);
        count += n;
    }
    return count;
}

bool SourceReader::Refill() {
    m_window = m_source->Held(m_next);
    if (m_window.empty() && !m_buffer.empty()) {
        std::error_code ec;
        const std::size_t got = m_source->ReadAt(m_next, m_buffer, ec);
        // Bytes that came before the failure still go into the window; Read hands them out and
        // then stops.
        if (ec) m_failed = true;
        m_window = std::span(m_buffer).first(got);
    }
    m_next += m_window.size();
    return !m_window.empty();
}

PictureCause ReadAllBytes(SourceReader& source, std::uint64_t limit,
                          std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t kChunkBytes = 256 * 1024;
    bytes.clear();
    for (;;) {
        const std::size_t at = bytes.size();
        // Tested before growing, so the size stays within limit plus one chunk: a limit of 300 KiB
        // lets the second chunk start at 256 KiB and stops the third at 512 KiB.
        if (at > limit) return PictureCause::tooLarge;
        try {
            bytes.resize(at + kChunkBytes);
        } catch (const std::bad_alloc&) {
            return PictureCause::outOfMemory;
        }
        const std::size_t got = source.Read(std::span(bytes).subspan(at));
        bytes.resize(at + got);
        if (source.Failed()) return PictureCause::fileError;
        if (got < kChunkBytes) break;
    }
    // The last, short chunk can still pass the limit, and the test in the loop does not see it.
    return bytes.size() > limit ? PictureCause::tooLarge : PictureCause::none;
}

}  // namespace quorvel
