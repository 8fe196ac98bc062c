#pragma once

#include <QtGlobal>

namespace quorvel {

// Whether the process at the other end of a connected local socket, the server's end or the
// client's, runs as this program's user. False when the system cannot say.
bool PeerIsSameUser(qintptr socketDescriptor);

}  // namespace quorvel
