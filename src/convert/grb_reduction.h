#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "convert/picture_format.h"

namespace quorvel {

// A pixel's three channels, or the error carried to it.
struct Rgb {
    std::int32_t red;
    std::int32_t green;
    std::int32_t blue;

    bool operator==(const Rgb&) const = default;
};

inline constexpr std::uint32_t kRedShift = 0;
inline constexpr std::uint32_t kGreenShift = 8;
inline constexpr std::uint32_t kBlueShift = 16;
inline constexpr std::uint32_t kChannelMask = 0xFF;

// The channels of a pixel read (0x00BBGGRR; the top byte is ignored).
constexpr Rgb UnpackPixel(std::uint32_t v) {
    return {static_cast<std::int32_t>((v >> kRedShift) & kChannelMask),
            static_cast<std::int32_t>((v >> kGreenShift) & kChannelMask),
            static_cast<std::int32_t>((v >> kBlueShift) & kChannelMask)};
}

// Red and blue keep five bits, green six; a level's 8-bit value repeats its top bits below it.
inline constexpr int kFiveBitLevels = 32;
inline constexpr int kSixBitLevels = 64;
inline constexpr std::int32_t kFiveBitKeep = 0xF8;
inline constexpr std::int32_t kSixBitKeep = 0xFC;

constexpr std::int32_t FiveBitLevelValue(int level) { return (level << 3) | (level >> 2); }
constexpr std::int32_t SixBitLevelValue(int level) { return (level << 2) | (level >> 4); }

// The GRB word of the levels: green in bits 15-10, red in 9-5, blue in 4-0.
constexpr std::uint16_t GrbWord(int red, int green, int blue) {
    return static_cast<std::uint16_t>((green << 10) | (red << 5) | blue);
}

// The plain reduction: each channel's top bits.
constexpr std::uint16_t Quantise(const Rgb& c) {
    return static_cast<std::uint16_t>(((c.green & kSixBitKeep) << 8) |
                                      ((c.red & kFiveBitKeep) << 2) | (c.blue >> 3));
}

// A channel less the 8-bit value of its plain reduction.
constexpr std::int32_t FiveBitError(std::int32_t v) { return v - ((v & kFiveBitKeep) | (v >> 5)); }
constexpr std::int32_t SixBitError(std::int32_t v) { return v - ((v & kSixBitKeep) | (v >> 6)); }

constexpr std::int32_t ClampChannel(std::int32_t v) { return std::clamp<std::int32_t>(v, 0, 255); }

// Sierra Lite: half ahead in the row, a quarter below and a quarter below-behind.
inline void SpreadSierraLite(std::int32_t error, std::int32_t Rgb::*channel, Rgb& ahead, Rgb& below,
                             Rgb& belowBehind) {
    const std::int32_t half = error / 2;
    const std::int32_t quarter = half / 2;
    ahead.*channel += half;
    below.*channel += quarter;
    belowBehind.*channel += quarter;
}

// The error rows of the default diffusion: one entry per picture column plus a guard entry at
// either end for the shares that fall off the row.
using SierraLiteRow = std::array<Rgb, kPictureWidth + 2>;

// The default diffusion of the pixel in column x: its colour plus the error carried to it,
// clamped, which is what the plain reduction then takes; each channel's error against that
// reduction widened back is spread into this row and the next, in the scan's direction.
inline Rgb DiffuseSierraLite(const Rgb& sample, SierraLiteRow& current, SierraLiteRow& next, int x,
                             int direction) {
    const Rgb& carried = current[x + 1];
    const Rgb c{ClampChannel(sample.red + carried.red), ClampChannel(sample.green + carried.green),
                ClampChannel(sample.blue + carried.blue)};
    Rgb& ahead = current[x + direction + 1];
    Rgb& below = next[x + 1];
    Rgb& belowBehind = next[x - direction + 1];
    SpreadSierraLite(FiveBitError(c.red), &Rgb::red, ahead, below, belowBehind);
    SpreadSierraLite(SixBitError(c.green), &Rgb::green, ahead, below, belowBehind);
    SpreadSierraLite(FiveBitError(c.blue), &Rgb::blue, ahead, below, belowBehind);
    return c;
}

}  // namespace quorvel
