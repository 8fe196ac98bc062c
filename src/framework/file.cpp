/*
 * Implements the byte streams under an archive, one over a C stream on disk and one in memory. The
 * disk stream turns errno values into CFileException, with EIO standing in when errno is 0. Close
 * flushes to the device and reports failures, while the destructor closes silently, so a writer
 * that must know its data arrived has to call Close.
 */
#include "framework/file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "framework/exceptions.h"
#include "framework/os_file.h"

namespace quorvel {

namespace {

[[noreturn]] void ThrowErrno(const std::filesystem::path& path, int error) {
    throw CFileException(CFileException::CauseFromErrno(error, path), path);
}

}  // namespace

CStdioFile::CStdioFile(const std::filesystem::path& path, Mode mode) : m_path(path) {
    if (path.empty()) throw CFileException(CFileException::emptyName, path);
    // Cleared so that an old value is not taken for the cause of a failure below.
    errno = 0;
    if (mode != Mode::write) {
        os::FileKind kind;
        m_file = os::OpenForReading(path, kind);
        if (m_file != nullptr && !kind.regular && mode == Mode::readRegular) {
            // The destructor does not run when a constructor throws, so the stream is closed by
            // hand.
            std::fclose(m_file);
            m_file = nullptr;
            throw CFileException(CFileException::notRegularFile, path);
        }
        if (m_file != nullptr && kind.regular) m_length = kind.size;
    } else {
        m_file = os::OpenFile(path, "wb");
    }
    if (m_file == nullptr) ThrowErrno(path, errno != 0 ? errno : EIO);
    SetBuffer();
}

CStdioFile::CStdioFile(std::FILE* file, std::filesystem::path path)
    : m_file(file), m_path(std::move(path)) {
    SetBuffer();
}

void CStdioFile::SetBuffer() {
    // Archives move a file in many small transfers; a large buffer keeps the system calls few.
    m_buffer = std::make_unique<char[]>(kBufferBytes);
    // setvbuf has to come before the first transfer. The stream uses m_buffer until it is closed,
    // which the destructor does before the members are destroyed.
    std::setvbuf(m_file, m_buffer.get(), _IOFBF, kBufferBytes);
}

CStdioFile::~CStdioFile() {
    if (m_file != nullptr) std::fclose(m_file);
}

std::size_t CStdioFile::Read(std::span<std::uint8_t> buffer) {
    if (buffer.empty()) return 0;
    std::size_t got = std::fread(buffer.data(), 1, buffer.size(), m_file);
    // A short count is normal at the end of the file; only the stream's error flag makes it a
    // failure.
    if (got < buffer.size() && std::ferror(m_file)) ThrowErrno(m_path, errno != 0 ? errno : EIO);
    return got;
}

bool CStdioFile::ReadsNothing() {
    errno = 0;
    const int c = std::fgetc(m_file);
    if (c != EOF) {
        // The byte goes back into the stream, so the next Read starts with it.
        if (std::ungetc(c, m_file) == EOF) ThrowErrno(m_path, EIO);
        return false;
    }
    if (std::ferror(m_file)) ThrowErrno(m_path, errno != 0 ? errno : EIO);
    return true;
}

void CStdioFile::Write(std::span<const std::uint8_t> buffer) {
    if (buffer.empty()) return;
    if (std::fwrite(buffer.data(), 1, buffer.size(), m_file) != buffer.size())
        ThrowErrno(m_path, errno != 0 ? errno : EIO);
}

void CStdioFile::Close() {
    if (m_file == nullptr) return;
    bool flushed = os::FlushToDevice(m_file);
    int error = errno;
    bool closed = std::fclose(m_file) == 0;
    // The first failure wins: if the flush failed, its errno is kept whatever fclose reports.
    if (!closed && flushed) error = errno;
    // fclose ends the stream even when it fails, so the destructor must not close it again.
    m_file = nullptr;
    if (!flushed || !closed) ThrowErrno(m_path, error != 0 ? error : EIO);
}

std::size_t CMemFile::Read(std::span<std::uint8_t> buffer) {
    std::size_t n = std::min(buffer.size(), m_data.size() - m_position);
    // An empty span or vector may have a null pointer, which memcpy must not be given even for 0
    // bytes.
    if (n != 0) std::memcpy(buffer.data(), m_data.data() + m_position, n);
    m_position += n;
    return n;
}

void CMemFile::Write(std::span<const std::uint8_t> buffer) {
    // Writing leaves m_position alone, so a Read after the first Write starts at the first byte
    // written.
    m_data.insert(m_data.end(), buffer.begin(), buffer.end());
}

}  // namespace quorvel
