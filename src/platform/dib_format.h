#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/bitmap_info.h"
#include "platform/picture_cause.h"

namespace quorvel {

// Limits on what any bitmap may describe; a 6000 by 4000 photograph is well inside them.
inline constexpr std::int64_t kMaxDibDimension = 65536;
// Pixel memory this program allocates for one bitmap (zero-filled sections, decoded RLE, copies).
inline constexpr std::uint64_t kMaxDibHeapBytes = 64ull << 20;
// Pixel data an image read for some of its rows may describe; only the rows read take memory.
inline constexpr std::uint64_t kMaxDibSpanBytes = 1ull << 30;

inline constexpr int kMaxPaletteEntries = 256;

// How the pixels of an uncompressed row are read.
enum class DibPixelKind { indexed, masked16, rgb24, masked32 };

// A bitmap header, its masks and colour table as parsed and checked: everything needed to read
// pixels with fixed-cost arithmetic.
struct DibFormat {
    BitmapInfoHeader header{};      // the 40-byte form; core and OS/2 headers are widened into it
    std::uint32_t headerBytes = 0;  // biSize as stored
    bool coreHeader = false;        // 12-byte header with 3-byte colour entries
    std::int32_t width = 0;
    std::int32_t rows = 0;
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression =
        kBiRgb;  // kBiRgb, kBiRle8, kBiRle4 or kBiBitfields (alpha folded in)
    DibPixelKind kind = DibPixelKind::indexed;
    std::array<std::uint32_t, 3> masks{};  // red, green, blue in effect (depth above 8)
    std::array<int, 3> maskShift{};        // lowest bit of each mask
    std::array<int, 3> maskWidth{};        // bits in each mask
    std::array<std::uint32_t, kMaxPaletteEntries> palette{};  // 0x00BBGGRR; missing entries black
    std::uint32_t paletteEntries = 0;                         // entries the header describes
    std::uint64_t stride = 0;       // bytes per uncompressed row, a multiple of 4
    std::uint64_t pixelBytes = 0;   // stride times rows
    std::uint64_t tableOffset = 0;  // from the start of the header
    std::uint64_t tableBytes = 0;   // as the header describes it
};

// Parses the BITMAPINFO at the start of info (header, then masks or colour table). Colour-table
// entries beyond tableLimit bytes from the start of the header are taken as black when
// allowShortTable is set, and refused (badColorTable) otherwise.
PictureCause ParseDibInfo(std::span<const std::uint8_t> info, std::uint64_t tableLimit,
                          bool allowShortTable, DibFormat& format);

// Bytes in a row of width pixels at bitCount bits, rounded up to 32 bits (64-bit arithmetic).
std::uint64_t DibStride(std::int64_t width, int bitCount);

// How pixel memory will be filled: here and there, or written whole.
enum class DibFill { sparse, whole };

// Zero-filled pixel memory of at most kMaxDibHeapBytes; null when it cannot be had. Pages the
// decoder never writes stay untouched by the zero fill. Memory to be written whole is taken in
// large pages where the system offers them, so that filling it costs few page faults.
std::shared_ptr<std::uint8_t> AllocDibPixels(std::uint64_t bytes, DibFill fill = DibFill::sparse);

}  // namespace quorvel
