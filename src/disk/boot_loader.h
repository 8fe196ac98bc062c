#pragma once

#include <array>
#include <cstdint>

namespace quorvel {

// The Z80 program in the first sector of every disk written: it finds the VAB board, copies the
// VRAM image from the next 512 sectors into it and stops in an endless loop. Loaded at C000h.
inline constexpr std::size_t kBootLoaderBytes = 132;
extern const std::array<std::uint8_t, kBootLoaderBytes> kBootLoader;

inline constexpr std::uint16_t kBootLoadAddress = 0xC000;
inline constexpr std::uint16_t kBootFinalLoopOffset = 0x82;

}  // namespace quorvel
