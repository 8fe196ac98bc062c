/*
 * Gives decoders one way to read bytes front to back, from a file through a buffer or straight
 * from the caller's memory. A short read alone does not tell the end of the data from an error, so
 * Failed has to be asked afterwards. ReadHead and ReadAllBytes work over either source, and
 * ReadAllBytes makes that check itself.
 */
#include "codecs/byte_source.h"

#include <algorithm>
#include <system_error>

#include "platform/positional_file.h"

namespace quorvel {

namespace {

// A regular file read at positions through a buffer: a FIFO or device is never opened to wait
// for data, and a file cut short reads as shorter.
class FileSource final : public ByteSource {
public:
    explicit FileSource(std::unique_ptr<PositionalFile> file)
        : m_file(std::move(file)), m_buffer(kBufferBytes) {}

    std::size_t Read(std::span<std::uint8_t> buffer) override {
        std::size_t count = 0;
        while (count < buffer.size() && !m_failed) {
            // The file is read only when the buffer is used up, so a request larger than the
            // buffer is met in several rounds.
            if (m_at == m_end && !Refill()) break;
            const std::size_t n = std::min(buffer.size() - count, m_end - m_at);
            std::copy_n(m_buffer.begin() + static_cast<std::ptrdiff_t>(m_at), n,
                        buffer.begin() + static_cast<std::ptrdiff_t>(count));
            m_at += n;
            count += n;
        }
        return count;
    }
    bool Rewind() override {
        // Dropping the buffered bytes makes the next Read start again at file position 0. A
        // failure is not cleared: false comes back and later reads give nothing.
        m_next = 0;
        m_at = m_end = 0;
        return !m_failed;
    }
    bool Failed() const override { return m_failed; }

private:
    static constexpr std::size_t kBufferBytes = 64 * 1024;

    bool Refill() {
        std::error_code ec;
        m_end = m_file->ReadAt(m_next, m_buffer, ec);
        m_at = 0;
        m_next += m_end;
        // Bytes that came along with the error are still handed out by Read, whose loop then stops
        // on m_failed.
        if (ec) m_failed = true;
        return m_end != 0;
    }

    std::unique_ptr<PositionalFile> m_file;
    std::vector<std::uint8_t> m_buffer;
    std::uint64_t m_next = 0;  // file position after the buffered bytes
    std::size_t m_at = 0;
    std::size_t m_end = 0;
    bool m_failed = false;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::size_t Read(std::span<std::uint8_t> buffer) override {
        // m_position never passes the size, so the subtraction cannot wrap; at the end the count
        // is 0.
        const std::size_t count = std::min(buffer.size(), m_bytes.size() - m_position);
        std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_position), count,
                    buffer.begin());
        m_position += count;
        return count;
    }
    bool Rewind() override {
        m_position = 0;
        return true;
    }
    bool Failed() const override { return false; }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_position = 0;
};

}  // namespace

std::unique_ptr<ByteSource> OpenFileSource(const std::filesystem::path& path) {
    std::error_code ec;
    std::unique_ptr<PositionalFile> file = PositionalFile::Open(path, ec);
    if (!file) return nullptr;
    return std::make_unique<FileSource>(std::move(file));
}

std::unique_ptr<ByteSource> OpenMemorySource(std::span<const std::uint8_t> bytes) {
    return std::make_unique<MemorySource>(bytes);
}

std::size_t ReadHead(ByteSource& source, std::span<std::uint8_t> head) {
    std::size_t count = 0;
    while (count < head.size()) {
        const std::size_t got = source.Read(head.subspan(count));
        if (got == 0) break;
        count += got;
    }
    return count;
}

DibError ReadAllBytes(ByteSource& source, std::uint64_t limit, std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t kChunkBytes = 256 * 1024;
    bytes.clear();
    for (;;) {
        const std::size_t at = bytes.size();
        // Tested between chunks, so bytes may pass the limit by up to one chunk before the
        // refusal: with a limit of 300 KiB, two full chunks make 512 KiB and a third is not read.
        if (at > limit) return DibError::tooLarge;
        try {
            bytes.resize(at + kChunkBytes);
        } catch (const std::bad_alloc&) {
            return DibError::outOfMemory;
        }
        const std::size_t got = ReadHead(source, std::span(bytes).subspan(at));
        bytes.resize(at + got);
        if (source.Failed()) return DibError::fileError;
        if (got < kChunkBytes) break;
    }
    return bytes.size() > limit ? DibError::tooLarge : DibError::none;
}

}  // namespace quorvel
