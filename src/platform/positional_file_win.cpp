/*
 * Opens a disk file, keeps its HANDLE as an integer in m_handle and reads at positions passed with
 * each ReadFile call. Open turns system errors into generic codes, while ReadAt reports them in
 * the system category. The size is taken once, in Open, and ReadAt finds the end of the file by
 * itself.
 */
#include "platform/positional_file.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/windows_api.h"

#include "platform/system_path.h"

namespace quorvel {

std::unique_ptr<PositionalFile> PositionalFile::Open(const std::filesystem::path& path,
                                                     std::error_code& ec) {
    const std::filesystem::path name = SystemPath(path);
    // Sharing writes lets the open succeed while another program has the file open for writing.
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Saved at once, because GetFileAttributesW below may replace the last error.
        const auto error = static_cast<int>(GetLastError());
        // A folder cannot be opened as a file; the system calls that access denied.
        const DWORD attributes = GetFileAttributesW(name.c_str());
        // Other errors go through the library's mapping to errno values, so ERROR_FILE_NOT_FOUND
        // becomes ENOENT, as a POSIX open would report.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            ec = std::make_error_code(std::errc::is_a_directory);
        else
            ec = std::error_code(
                std::error_code(error, std::system_category()).default_error_condition().value(),
                std::generic_category());
        return nullptr;
    }
    LARGE_INTEGER size;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
        CloseHandle(file);
        ec = std::make_error_code(std::errc::invalid_seek);
        return nullptr;
    }
    ec.clear();
    return std::unique_ptr<PositionalFile>(new PositionalFile(
        reinterpret_cast<std::intptr_t>(file), static_cast<std::uint64_t>(size.QuadPart)));
}

PositionalFile::~PositionalFile() { CloseHandle(reinterpret_cast<HANDLE>(m_handle)); }

std::size_t PositionalFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                                   std::error_code& ec) {
    ec.clear();
    std::size_t got = 0;
    while (got < buffer.size()) {
        // The handle is synchronous, so ReadFile still waits for the data; the structure only says
        // where to start. Position 0x140000000 splits into Offset 0x40000000 and OffsetHigh 1.
        OVERLAPPED at{};
        const std::uint64_t position = offset + got;
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        // ReadFile counts in 32 bits, so a larger buffer is filled over several turns.
        const DWORD ask = static_cast<DWORD>(
            std::min<std::size_t>(buffer.size() - got, std::numeric_limits<DWORD>::max()));
        DWORD read = 0;
        if (!ReadFile(reinterpret_cast<HANDLE>(m_handle), buffer.data() + got, ask, &read, &at)) {
            // With an OVERLAPPED given, a read that starts at the end fails with this code; it is
            // a normal end, so ec stays clear.
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            ec = std::error_code(static_cast<int>(GetLastError()), std::system_category());
            break;
        }
        if (read == 0) break;
        got += read;
    }
    return got;
}

}  // namespace quorvel
