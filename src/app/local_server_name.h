#pragma once

#include <optional>

#include <QString>

namespace quorvel {

// Gives the process a runtime folder outside a desktop session: without $XDG_RUNTIME_DIR,
// quorvel-UID in the temporary folder is made with mode 0700 when missing and, when it is this
// user's alone, set as $XDG_RUNTIME_DIR for the process and what it starts. Called before the
// toolkit starts, which looks for that folder too. Does nothing where local sockets are no files.
void ProvideRuntimeFolder();

// The full name a local server of this user's listens under for leaf: where local sockets are
// files, leaf in $XDG_RUNTIME_DIR, provided as above when missing. Nullopt when that is not a
// folder of this user's alone (another owner, a link, open to others), since whoever else may enter
// it could take the name over. Where local sockets are named pipes (Windows), leaf followed by the
// user's SID and the session's number; nullopt when they cannot be read.
std::optional<QString> LocalServerName(const QString& leaf);

}  // namespace quorvel
