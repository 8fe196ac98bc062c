#pragma once

namespace quorvel {

// Whether a safe save may replace a file that is at the target's name.
enum class CommitMode { replace, noReplace };

}  // namespace quorvel
