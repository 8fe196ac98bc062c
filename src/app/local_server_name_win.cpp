#include "app/local_server_name.h"

#include "app/process_user_win.h"
#include "platform/windows_api.h"

namespace quorvel {

void ProvideRuntimeFolder() {}

// Pipe names are one namespace for the whole machine: the user's SID and the session in the name
// keep each user's copy, and each session's, to itself. Who may connect is the pipe's access
// list's and the peer check's business, not the name's.
std::optional<QString> LocalServerName(const QString& leaf) {
    const QString user = UserSidText(CurrentProcessUser());
    DWORD session = 0;
    if (user.isEmpty() || !ProcessIdToSessionId(GetCurrentProcessId(), &session))
        return std::nullopt;
    return leaf + QLatin1Char('-') + user + QLatin1Char('-') + QString::number(session);
}

}  // namespace quorvel
