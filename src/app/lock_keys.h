#pragma once

#include <optional>

namespace quorvel {

// Which of the keyboard's lock keys are on.
struct LockKeyState {
    bool kana = false;
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// The lock keys' state as the windowing system reports it; none where the system tells nothing.
std::optional<LockKeyState> QueryLockKeys();

}  // namespace quorvel
