#pragma once

#include <QtGlobal>

namespace quorvel {

// Whether the process at the other end of a connected local socket, the server's end or the
// client's, runs as this program's user. False when the system cannot say.
bool PeerIsSameUser(qintptr socketDescriptor);

// Gives the process at the other end of a connected client socket leave to bring its window to
// the front, where the system asks for it (Windows lets only the program in the foreground, or
// one it names, take the foreground).
void LetPeerComeForward(qintptr socketDescriptor);

}  // namespace quorvel
