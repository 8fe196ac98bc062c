#include "app/local_server_name.h"

namespace quorvel {

void ProvideRuntimeFolder() {}

// Pipes have a namespace of their own, and the server's access list admits this user alone.
std::optional<QString> LocalServerName(const QString& leaf) { return leaf; }

}  // namespace quorvel
