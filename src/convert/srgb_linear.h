#pragma once

#include <array>
#include <cstdint>

namespace quorvel {

// Linear light on a 16-bit scale: 0 is black, kLinearWhite the sRGB value 255.
inline constexpr std::int32_t kLinearWhite = 65535;

// The linear light of each 8-bit sRGB value by the sRGB transfer function, rounded to the
// 16-bit scale. Held as a table so that every machine gives the same numbers.
extern const std::array<std::int32_t, 256> kSrgbToLinear;

}  // namespace quorvel
