/*
 * Opens and flushes files through POSIX calls, examining the open descriptor rather than the path,
 * so the answer describes the very file that will be read.
 */
#include "framework/os_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quorvel::os {

std::FILE* OpenFile(const std::filesystem::path& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

std::FILE* OpenForReading(const std::filesystem::path& path, FileKind& kind) {
    // O_NONBLOCK lets the open of a FIFO return at once when it has no writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // The error is passed by value because close may change errno.
    auto fail = [fd](int error) -> std::FILE* {
        ::close(fd);
        errno = error;
        return nullptr;
    };
    struct stat info {};
    if (fstat(fd, &info) != 0) return fail(errno);
    if (S_ISDIR(info.st_mode)) return fail(EISDIR);
    // Once open, reads wait for data as they do on any file.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(errno);
    kind.regular = S_ISREG(info.st_mode);
    kind.size = kind.regular ? static_cast<std::uintmax_t>(info.st_size) : 0;
    std::FILE* file = fdopen(fd, "rb");
    // A failed fdopen does not take over the descriptor, so fail still has to close it.
    if (file == nullptr) return fail(errno);
    return file;
}

bool FlushToDevice(std::FILE* file) {
    // fsync sees only what the C library has already handed to the system, so fflush comes first.
    if (std::fflush(file) != 0) return false;
    return fsync(fileno(file)) == 0;
}

}  // namespace quorvel::os
