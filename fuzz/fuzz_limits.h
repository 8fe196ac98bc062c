#pragma once

#include <cstdint>

#include "platform/pixel_limit.h"

namespace quorvel::fuzz {

// The readers' pixel limit in every fuzz target: one megapixel, far above every seed, so that a
// header that claims a huge picture is refused at once and each input stays quick.
inline constexpr std::uint64_t kFuzzMaxPixels = 1u << 20;

}  // namespace quorvel::fuzz

// libFuzzer's hook before the first input: sets the limit, as the command line's --max-pixels
// does. Each target is one source file that includes this once.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quorvel::SetMaxPicturePixels(quorvel::fuzz::kFuzzMaxPixels);
    return 0;
}
