#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "framework/standard_streams.h"

namespace quorvel {

bool OpenClosedStandardStreams() {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lower descriptors are open by now, so the system gives this one.
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (opened == fd) continue;
        if (opened >= 0) close(opened);
        return false;
    }
    return true;
}

}  // namespace quorvel
