/*
 * Opens and flushes files through the wide-character C runtime, passing names through SystemPath
 * and giving folders the same EISDIR error as the POSIX calls do.
 */
#include "framework/os_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include "platform/windows_api.h"

#include <cerrno>
#include <string>

#include "platform/system_path.h"

namespace quorvel::os {

std::FILE* OpenFile(const std::filesystem::path& path, const char* mode) {
    // Widening character by character is enough for plain ASCII modes such as "wb".
    std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(SystemPath(path).c_str(), wideMode.c_str());
}

std::FILE* OpenForReading(const std::filesystem::path& path, FileKind& kind) {
    const std::filesystem::path name = SystemPath(path);
    std::FILE* file = _wfopen(name.c_str(), L"rb");
    if (file == nullptr) {
        // The C library says only "permission denied" for a folder.
        const int error = errno;
        const DWORD attributes = GetFileAttributesW(name.c_str());
        // INVALID_FILE_ATTRIBUTES has all bits set, so it must be ruled out before the directory
        // bit is tested.
        const bool folder =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        // EACCES on a folder becomes EISDIR; EACCES on a file stays as it is.
        errno = error == EACCES && folder ? EISDIR : error;
        return nullptr;
    }
    struct _stat64 info {};
    if (_fstat64(_fileno(file), &info) != 0) {
        // Kept because fclose may overwrite errno.
        const int error = errno;
        std::fclose(file);
        errno = error;
        return nullptr;
    }
    kind.regular = (info.st_mode & _S_IFMT) == _S_IFREG;
    kind.size = kind.regular ? static_cast<std::uintmax_t>(info.st_size) : 0;
    return file;
}

bool FlushToDevice(std::FILE* file) {
    // The C library's buffer must reach the system before _commit can send it to the device.
    if (std::fflush(file) != 0) return false;
    return _commit(_fileno(file)) == 0;
}

}  // namespace quorvel::os
