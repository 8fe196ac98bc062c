/*
 * Opens a regular file, keeps its descriptor in m_handle and serves reads with pread, which takes
 * the position as an argument and leaves the descriptor's own offset alone. The size is taken
 * once, in Open; ReadAt does not consult it and finds the end from what pread returns.
 */
#include "platform/positional_file.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

std::unique_ptr<PositionalFile> PositionalFile::Open(const std::filesystem::path& path,
                                                     std::error_code& ec) {
    // Without waiting for a writer, should it be a FIFO; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        ec = std::error_code(errno, std::generic_category());
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        // Copied before close can change errno.
        ec = std::error_code(errno, std::generic_category());
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        ec = std::make_error_code(S_ISDIR(info.st_mode) ? std::errc::is_a_directory
                                                        : std::errc::invalid_seek);
        ::close(fd);
        return nullptr;
    }
    ec.clear();
    return std::unique_ptr<PositionalFile>(
        new PositionalFile(fd, static_cast<std::uint64_t>(info.st_size)));
}

PositionalFile::~PositionalFile() { ::close(static_cast<int>(m_handle)); }

std::size_t PositionalFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                                   std::error_code& ec) {
    ec.clear();
    std::size_t got = 0;
    // pread may give fewer bytes than asked for, so one short read does not yet mean the end.
    while (got < buffer.size()) {
        const std::uint64_t position = offset + got;
        // off_t is signed, and a position above its maximum would not survive the cast; it counts
        // as past the end, with no error.
        if (position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) break;
        const ssize_t n = pread(static_cast<int>(m_handle), buffer.data() + got,
                                buffer.size() - got, static_cast<off_t>(position));
        if (n < 0) {
            // A signal came before anything was read, so the same position is tried again.
            if (errno == EINTR) continue;
            ec = std::error_code(errno, std::generic_category());
            // Bytes read before the error still count in the result.
            break;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

}  // namespace quorvel
