#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/byte_order.h"

// The device-independent bitmap layouts, as our own plain structs. All stored values are
// little-endian.
namespace quorvel {

inline constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiJpeg = 4,
                               kBiPng = 5, kBiAlphaBitfields = 6;

inline constexpr std::size_t kBitmapFileHeaderBytes = 14, kBitmapCoreHeaderBytes = 12,
                             kBitmapInfoHeaderBytes = 40;

// Headers that carry the colour masks inside themselves, after the 40-byte part.
inline constexpr std::size_t kBitmapV2HeaderBytes = 52, kBitmapV3HeaderBytes = 56,
                             kBitmapV4HeaderBytes = 108, kBitmapV5HeaderBytes = 124;
// OS/2 2.x headers are 16 to 64 bytes; their first fields lie as in the 40-byte header.
inline constexpr std::size_t kOs2MinHeaderBytes = 16, kOs2MaxHeaderBytes = 64;

// The file header: "BM", file size, two reserved words, offset of the pixel data.
inline constexpr std::uint16_t kBitmapFileType = 0x4D42;
inline constexpr std::size_t kFileTypeOffset = 0, kFileSizeOffset = 2, kFileReserved1Offset = 6,
                             kFileReserved2Offset = 8, kFileOffBitsOffset = 10;

// Offsets within the 40-byte header and the masks that follow it (or lie inside a V2+ header).
inline constexpr std::size_t kBiSizeOffset = 0, kBiWidthOffset = 4, kBiHeightOffset = 8,
                             kBiPlanesOffset = 12, kBiBitCountOffset = 14,
                             kBiCompressionOffset = 16, kBiSizeImageOffset = 20,
                             kBiXPelsPerMeterOffset = 24, kBiYPelsPerMeterOffset = 28,
                             kBiClrUsedOffset = 32, kBiClrImportantOffset = 36;
inline constexpr std::size_t kMaskBytes = 4, kRgbMaskBytes = 3 * kMaskBytes,
                             kRgbaMaskBytes = 4 * kMaskBytes;

// The red, green and blue masks of the common 16-bit 5-6-5 layout.
inline constexpr std::array<std::uint32_t, 3> kRgb565Masks{0xF800, 0x07E0, 0x001F};

// A pixel read's failure value (all 32 bits set); good reads are 0x00BBGGRR.
inline constexpr std::uint32_t kInvalidPixel = 0xFFFFFFFF;

// The 12-byte core header: size, then 16-bit width, height, planes and bit count.
inline constexpr std::size_t kBcWidthOffset = 4, kBcHeightOffset = 6, kBcPlanesOffset = 8,
                             kBcBitCountOffset = 10;

// Colour-table entries: blue, green, red and a reserved byte (3 bytes after a core header).
inline constexpr std::size_t kRgbQuadBytes = 4, kRgbTripleBytes = 3;

// The most a BITMAPINFO can hold before its pixels: the longest header, the alpha mask after it
// and a full table of 256 entries.
inline constexpr std::size_t kMaxBitmapInfoBytes =
    kBitmapV5HeaderBytes + kRgbaMaskBytes + 256 * kRgbQuadBytes;

struct BitmapInfoHeader {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};

BitmapInfoHeader ReadBitmapInfoHeader(std::span<const std::uint8_t, kBitmapInfoHeaderBytes> bytes);
void WriteBitmapInfoHeader(const BitmapInfoHeader& h,
                           std::span<std::uint8_t, kBitmapInfoHeaderBytes> out);

// The 24-byte description of any bitmap.
struct BitmapDescription {
    std::int32_t bmType, bmWidth, bmHeight, bmWidthBytes;
    std::uint16_t bmPlanes, bmBitsPixel;
    void* bmBits;
};

// The description of a DIB section: the bitmap, its 40-byte header and its colour masks.
struct DibSectionDescription {
    BitmapDescription dsBm;
    BitmapInfoHeader dsBmih;
    std::array<std::uint32_t, 3> dsBitfields;
};

}  // namespace quorvel
