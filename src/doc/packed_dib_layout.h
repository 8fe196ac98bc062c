#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "platform/bitmap_info.h"

namespace quorvel {

// Where a packed DIB's pixel rows start and how many bytes they take, by the header alone: the
// header, 12 bytes of masks for bit-field compression, the colour table, then the rows, each
// padded to 32 bits. Sizes are 64-bit, so no header can wrap them; a top-down DIB counts the
// magnitude of its height as its rows.
struct PackedDibLayout {
    std::uint64_t pixelOffset;
    std::uint64_t pixelBytes;
    // Stands at the largest value when the sum does not fit.
    std::uint64_t RequiredBytes() const {
        return pixelBytes > std::numeric_limits<std::uint64_t>::max() - pixelOffset
                   ? std::numeric_limits<std::uint64_t>::max()
                   : pixelOffset + pixelBytes;
    }
};

// Null when the header is shorter than a BITMAPINFOHEADER or describes rows of negative length.
std::optional<PackedDibLayout> MeasurePackedDib(const BitmapInfoHeader& header);

}  // namespace quorvel
