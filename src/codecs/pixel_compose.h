#pragma once

#include <cstdint>

namespace quorvel {

// A channel of 8 bits under an alpha of 8 bits, composed over black and rounded.
constexpr std::uint8_t OverBlack8(std::uint32_t channel, std::uint32_t alpha) {
    return static_cast<std::uint8_t>((channel * alpha + 127) / 255);
}

// A channel of 16 bits under an alpha of 16 bits, composed over black and reduced to 8 bits by
// rounding; with full alpha this is the 16-bit value rounded to 8 bits. The divisor is odd, so
// no value lies half way.
constexpr std::uint8_t OverBlack16(std::uint32_t channel, std::uint32_t alpha) {
    constexpr std::uint64_t kFull = 65535ull * 65535ull;
    return static_cast<std::uint8_t>((std::uint64_t{channel} * alpha * 255 + kFull / 2) / kFull);
}

// Adobe's inverted CMYK (as JPEG files store it) to RGB, without a profile.
constexpr std::uint8_t FromInvertedCmyk(std::uint32_t ink, std::uint32_t black) {
    return OverBlack8(ink, black);
}

}  // namespace quorvel
