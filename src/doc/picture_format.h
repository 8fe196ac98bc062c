#pragma once

#include <cstddef>
#include <cstdint>

#include "disk/vram_image.h"
#include "platform/bitmap_info.h"

namespace quorvel {

// The picture at the start of the VRAM image: 200 rows of 320 GRB words, top row first, each
// word little-endian with green in bits 15-10, red in bits 9-5 and blue in bits 4-0.
inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 200;
inline constexpr std::size_t kPictureBytes = 2 * kPictureWidth * kPictureHeight;
inline constexpr std::size_t kSpareBytes = kVramImageBytes - kPictureBytes;
static_assert(kPictureBytes == 128000);

inline constexpr std::uint16_t kGrbGreenMask = 0xFC00;
inline constexpr std::uint16_t kGrbRedMask = 0x03E0;
inline constexpr std::uint16_t kGrbBlueMask = 0x001F;

constexpr std::size_t PictureWordOffset(int x, int y) {
    return 2 * (static_cast<std::size_t>(kPictureWidth) * y + x);
}

// The GRB word rearranged into the common 16-bit 5-6-5 red-green-blue layout.
constexpr std::uint16_t GrbTo565(std::uint16_t g) {
    return static_cast<std::uint16_t>(((g >> 5) & kRgb565Masks[1]) | ((g & kGrbRedMask) << 6) |
                                      (g & kGrbBlueMask));
}

}  // namespace quorvel
