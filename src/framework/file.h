#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace quorvel {

// A byte stream under an archive. Read returns what is there, fewer bytes (possibly none) at the
// end; both throw CFileException on a failure of the file layer.
class CFile {
public:
    virtual ~CFile() = default;
    virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;
    virtual void Write(std::span<const std::uint8_t> buffer) = 0;
};

// A file on disk, opened for reading or for writing from the start.
class CStdioFile : public CFile {
public:
    // readRegular opens nothing but a regular file: a FIFO or a device is refused with
    // notRegularFile before a read could wait on it.
    enum class Mode { read, readRegular, write };

    // Throws CFileException when the file cannot be opened; a folder is never opened.
    CStdioFile(const std::filesystem::path& path, Mode mode);
    // Takes over a stream that is open for writing the file at path.
    CStdioFile(std::FILE* file, std::filesystem::path path);
    ~CStdioFile() override;
    CStdioFile(const CStdioFile&) = delete;
    CStdioFile& operator=(const CStdioFile&) = delete;

    std::size_t Read(std::span<std::uint8_t> buffer) override;
    void Write(std::span<const std::uint8_t> buffer) override;
    // Whether a read finds the end at once; a byte it finds stays for the next Read. The size a
    // system gives is not proof of emptiness: /proc/self/mem tells 0 bytes and fails to read.
    bool ReadsNothing();
    // Flushes to the device and closes; throws on failure.
    void Close();
    // The size of a regular file opened for reading, as it was when opened; nullopt for a file
    // whose size the system cannot tell (a FIFO, a device) and for files opened for writing.
    std::optional<std::uintmax_t> Length() const { return m_length; }
    const std::filesystem::path& Path() const { return m_path; }
    // The open stream, for calls on the open file itself; null once closed.
    std::FILE* Stream() const { return m_file; }

private:
    static constexpr std::size_t kBufferBytes = 64 * 1024;

    void SetBuffer();

    std::unique_ptr<char[]> m_buffer;
    std::FILE* m_file = nullptr;
    std::filesystem::path m_path;
    std::optional<std::uintmax_t> m_length;
};

// An in-memory stream: reads from the bytes it was given, appends what is written.
class CMemFile : public CFile {
public:
    CMemFile() = default;
    explicit CMemFile(std::span<const std::uint8_t> data) : m_data(data.begin(), data.end()) {}

    std::size_t Read(std::span<std::uint8_t> buffer) override;
    void Write(std::span<const std::uint8_t> buffer) override;
    const std::vector<std::uint8_t>& Data() const { return m_data; }

private:
    std::vector<std::uint8_t> m_data;
    std::size_t m_position = 0;
};

}  // namespace quorvel
