/*
 * Settles on a folder for local sockets that no other user can enter and builds server names
 * inside it. LocalServerName provides the folder first, then checks whatever the variable holds,
 * even a value the session set.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>

#include "app/local_server_name.h"

namespace quorvel {

namespace {

constexpr char kRuntimeVariable[] = "XDG_RUNTIME_DIR";
constexpr mode_t kPrivateMode = 0700;
constexpr mode_t kOthersBits = 0077;

// lstat does not follow a link, so a link to a private folder fails too. Mode 0750 leaves 0050
// under the mask and is refused; 0700 leaves 0.
bool IsPrivateFolder(const QByteArray& folder) {
    struct stat st {};
    return !folder.isEmpty() && lstat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == geteuid() && (st.st_mode & kOthersBits) == 0;
}

}  // namespace

void ProvideRuntimeFolder() {
    if (!qEnvironmentVariableIsEmpty(kRuntimeVariable)) return;
    const QByteArray own =
        QFile::encodeName(QDir::tempPath()) + "/quorvel-" + QByteArray::number(geteuid());
    // The umask may take the owner's bits too; a folder made here gets exactly its mode.
    if (mkdir(own.constData(), kPrivateMode) == 0) chmod(own.constData(), kPrivateMode);
    if (IsPrivateFolder(own)) qputenv(kRuntimeVariable, own);
}

std::optional<QString> LocalServerName(const QString& leaf) {
    ProvideRuntimeFolder();
    const QByteArray folder = qgetenv(kRuntimeVariable);
    if (!IsPrivateFolder(folder)) return std::nullopt;
    return QFile::decodeName(folder) + QLatin1Char('/') + leaf;
}

}  // namespace quorvel
