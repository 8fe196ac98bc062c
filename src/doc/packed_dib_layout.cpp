#include "doc/packed_dib_layout.h"

#include <limits>

namespace quorvel {

namespace {

constexpr std::uint32_t kMaxIndexedBitCount = 8;
constexpr std::int64_t kBitsPerUnit = 32;
constexpr std::int64_t kBytesPerUnit = 4;
constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();

}  // namespace

std::optional<PackedDibLayout> MeasurePackedDib(const BitmapInfoHeader& header) {
    if (header.biSize < kBitmapInfoHeaderBytes) return std::nullopt;
    const std::uint64_t bitsPerPixel = std::uint64_t{header.biBitCount} * header.biPlanes;

    // Masks follow the header for bit-field compression, whatever the header's own size.
    std::uint64_t offset = header.biSize;
    if (header.biCompression == kBiBitfields) offset += kRgbMaskBytes;

    std::uint64_t entries = header.biClrUsed;
    if (entries == 0 && bitsPerPixel <= kMaxIndexedBitCount)
        entries = std::uint64_t{1} << bitsPerPixel;
    offset += kRgbQuadBytes * entries;

    // Width times depth fits in 64 bits (2^31 times 2^32); the byte count may not and then
    // stands at the largest value, which no block holds.
    const std::int64_t units =
        (std::int64_t{header.biWidth} * static_cast<std::int64_t>(bitsPerPixel) + kBitsPerUnit -
         1) /
        kBitsPerUnit;
    if (units < 0) return std::nullopt;
    const std::int64_t height = header.biHeight;
    const auto rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
    const auto rowBytes = static_cast<std::uint64_t>(units) * kBytesPerUnit;
    const std::uint64_t pixelBytes =
        rows != 0 && rowBytes > kUnlimited / rows ? kUnlimited : rowBytes * rows;
    return PackedDibLayout{offset, pixelBytes};
}

}  // namespace quorvel
