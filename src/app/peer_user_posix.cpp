/*
 * Asks the kernel which effective user holds the socket's other end and compares it with this
 * process's own; a failed query counts as a different user.
 */
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include "app/peer_user.h"

namespace quorvel {

bool PeerIsSameUser(qintptr socketDescriptor) {
    if (socketDescriptor < 0) return false;
    const int fd = static_cast<int>(socketDescriptor);
#ifdef SO_PEERCRED
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    // A reply of another length would leave fields unfilled, so it does not count.
    return length == sizeof credentials && credentials.uid == geteuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (getpeereid(fd, &uid, &gid) != 0) return false;
    return uid == geteuid();
#endif
}

// No system here asks a program for such leave.
void LetPeerComeForward(qintptr) {}

}  // namespace quorvel
