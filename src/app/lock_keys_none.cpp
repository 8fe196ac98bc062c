/*
 * Answers each query with no state, leaving the frame's indicators blank.
 */
#include "app/lock_keys.h"

namespace quorvel {

std::optional<LockKeyState> QueryLockKeys() { return std::nullopt; }

}  // namespace quorvel
