#include "app/peer_user.h"

#include "app/process_user_win.h"
#include "platform/windows_api.h"

namespace quorvel {

namespace {

// A local socket is a named pipe, and its descriptor the pipe's handle.
HANDLE PipeOf(qintptr socketDescriptor) {
    return socketDescriptor == -1 ? INVALID_HANDLE_VALUE
                                  : reinterpret_cast<HANDLE>(socketDescriptor);
}

}  // namespace

// Beside the pipe's access list, which admits this user alone: a pipe name is open to every user
// of the machine, so a server of another user's may hold ours already, and the process at the
// other end is asked for its user either way.
bool PeerIsSameUser(qintptr socketDescriptor) {
    const HANDLE pipe = PipeOf(socketDescriptor);
    DWORD flags = 0;
    if (pipe == INVALID_HANDLE_VALUE || !GetNamedPipeInfo(pipe, &flags, nullptr, nullptr, nullptr))
        return false;
    ULONG processId = 0;
    const BOOL known = (flags & PIPE_SERVER_END) != 0
                           ? GetNamedPipeClientProcessId(pipe, &processId)
                           : GetNamedPipeServerProcessId(pipe, &processId);
    return known && IsSameUser(ProcessUser(processId), CurrentProcessUser());
}

void LetPeerComeForward(qintptr socketDescriptor) {
    ULONG processId = 0;
    if (GetNamedPipeServerProcessId(PipeOf(socketDescriptor), &processId))
        AllowSetForegroundWindow(processId);
}

}  // namespace quorvel
