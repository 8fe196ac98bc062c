#pragma once

#include <vector>

#include "convert/picture_format.h"

namespace quorvel {

// The picture's samples as the sampler gave them to the reduction: 320 by 200, top row first,
// 8 bits a channel. Empty where there are none.
using FittedSamples = std::vector<Rgb8>;

inline constexpr std::size_t kFittedSampleCount =
    static_cast<std::size_t>(kPictureWidth) * kPictureHeight;

}  // namespace quorvel
