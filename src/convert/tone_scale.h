#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "convert/grb_reduction.h"

namespace quorvel {

// The scale on which a dither measures colour, 0 (black) to 65535 (white): sRGB values as they
// stand, or linear light. Holds the tone of each 8-bit sample and of each level a channel can
// keep, levels in rising order.
struct ToneScale {
    std::array<std::int32_t, 256> sample;
    std::array<std::int32_t, kFiveBitLevels> fiveBit;
    std::array<std::int32_t, kSixBitLevels> sixBit;
};

const ToneScale& SrgbToneScale();
const ToneScale& LinearToneScale();

// The highest level whose tone is at most tone (tone at least the lowest level's).
int LevelAtOrBelow(std::span<const std::int32_t> levels, std::int32_t tone);
// The level nearest to tone; halfway goes down.
int NearestLevel(std::span<const std::int32_t> levels, std::int32_t tone);

}  // namespace quorvel
