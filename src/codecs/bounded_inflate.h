#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/picture_cause.h"

namespace quorvel {

// Inflates a zlib stream into out, which never grows past limit bytes: tooLarge as soon as the
// stream would give more, corruptData when it is not a whole zlib stream, outOfMemory when the
// memory cannot be had.
PictureCause InflateAtMost(std::span<const std::uint8_t> deflated, std::size_t limit,
                           std::vector<std::uint8_t>& out);

}  // namespace quorvel
