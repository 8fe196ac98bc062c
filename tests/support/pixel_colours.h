#pragma once

#include <cstdint>
#include <functional>

// Pictures given as a colour for each pixel: red in bits 0-7, green in 8-15, blue in 16-23 (the
// pixel source's form).
namespace quorvel::testing {

using Colour = std::function<std::uint32_t(std::int32_t x, std::int32_t y)>;

constexpr std::uint32_t Grey(std::uint32_t v) { return v | v << 8 | v << 16; }

// A busy picture: red (x*7 + y*3), green (x*y + 13) and blue ((x^y)*5), all modulo 256, so every
// channel changes differently across both axes.
inline std::uint32_t Gradient(std::int32_t x, std::int32_t y) {
    return static_cast<std::uint32_t>(((x * 7 + y * 3) & 0xFF) | ((x * y + 13) & 0xFF) << 8 |
                                      (((x ^ y) * 5) & 0xFF) << 16);
}

}  // namespace quorvel::testing
