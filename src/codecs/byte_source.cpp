#include "codecs/byte_source.h"

#include <algorithm>
#include <fstream>

namespace quorvel {

namespace {

class FileSource final : public ByteSource {
public:
    explicit FileSource(const std::filesystem::path& path) : m_buffer(kBufferBytes) {
        m_file.rdbuf()->pubsetbuf(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
        m_file.open(path, std::ios::binary);
    }
    bool IsOpen() const { return m_file.is_open(); }

    std::size_t Read(std::span<std::uint8_t> buffer) override {
        if (m_failed || buffer.empty()) return 0;
        m_file.read(reinterpret_cast<char*>(buffer.data()),
                    static_cast<std::streamsize>(buffer.size()));
        const auto count = static_cast<std::size_t>(m_file.gcount());
        if (m_file.bad() || (m_file.fail() && !m_file.eof())) m_failed = true;
        return count;
    }
    bool Rewind() override {
        m_file.clear();
        m_file.seekg(0);
        return !m_file.fail();
    }
    bool Failed() const override { return m_failed; }

private:
    static constexpr std::size_t kBufferBytes = 64 * 1024;

    std::vector<char> m_buffer;
    std::ifstream m_file;
    bool m_failed = false;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::size_t Read(std::span<std::uint8_t> buffer) override {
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
    auto source = std::make_unique<FileSource>(path);
    if (!source->IsOpen()) return nullptr;
    return source;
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
