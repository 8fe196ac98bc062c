#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quorvel {

// A byte-exact copy of the VAB board's video memory: the picture, then spare bytes.
inline constexpr std::size_t kVramImageBytes = 131072;
using VramImage = std::array<std::uint8_t, kVramImageBytes>;

}  // namespace quorvel
