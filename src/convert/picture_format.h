#pragma once

#include <cstddef>
#include <cstdint>

#include "disk/vram_image.h"
#include "platform/bitmap_info.h"
#include "platform/byte_order.h"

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

// The GRB word of column x, row y of a picture held as bytes.
inline std::uint16_t PictureWordAt(const std::uint8_t* picture, int x, int y) {
    return LoadLe16(picture + PictureWordOffset(x, y));
}

struct Rgb8 {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    friend constexpr bool operator==(const Rgb8&, const Rgb8&) = default;
};

// A GRB word's colour as the board shows it: each 5- and 6-bit channel widened to 8 bits by
// repeating its top bits, so that full scale stays full scale.
constexpr Rgb8 WidenGrb(std::uint16_t g) {
    const unsigned red = (g & kGrbRedMask) >> 5;
    const unsigned green = (g & kGrbGreenMask) >> 10;
    const unsigned blue = g & kGrbBlueMask;
    return {static_cast<std::uint8_t>(red << 3 | red >> 2),
            static_cast<std::uint8_t>(green << 2 | green >> 4),
            static_cast<std::uint8_t>(blue << 3 | blue >> 2)};
}

// The GRB word rearranged into the common 16-bit 5-6-5 red-green-blue layout.
constexpr std::uint16_t GrbTo565(std::uint16_t g) {
    return static_cast<std::uint16_t>(((g >> 5) & kRgb565Masks[1]) | ((g & kGrbRedMask) << 6) |
                                      (g & kGrbBlueMask));
}

}  // namespace quorvel
