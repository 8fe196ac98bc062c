#pragma once

#include <cstdint>
#include <span>

#include "codecs/picture_rows.h"
#include "convert/picture_format.h"

namespace quorvel {

// What the import needs of a bitmap: its size and a read of one pixel. Read is called only for
// 0 <= x < Width() and 0 <= y < Height(), with (0, 0) the top-left pixel, and returns red in
// bits 0-7, green in bits 8-15 and blue in bits 16-23; kInvalidPixel (all bits set) when the
// read fails, which counts as white.
class PixelSource {
public:
    virtual ~PixelSource() = default;
    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;
    virtual std::uint32_t Read(std::int32_t x, std::int32_t y) const = 0;

    // Pixels x to x + count - 1 of row y, all inside the source, as Read gives them but three
    // bytes each: red, green, blue, the order of decoded rows. Either the source's own bytes,
    // valid until the next call, or written to scratch (at least 3 * count bytes). Sources that
    // hold such rows give them without a copy.
    virtual const std::uint8_t* ReadRowRgb(std::int32_t x, std::int32_t y, std::int32_t count,
                                           std::span<std::uint8_t> scratch) const;
    // The same pixels in whichever byte order the source holds them, so that a reader that
    // handles either order saves the turn; by default ReadRowRgb's.
    virtual RowView ReadRowView(std::int32_t x, std::int32_t y, std::int32_t count,
                                std::span<std::uint8_t> scratch) const {
        return {ReadRowRgb(x, y, count, scratch), ChannelOrder::rgb};
    }
    // The pixels of row y at the given columns, all inside the source, as ReadRowRgb gives
    // them, one after another into rgb (at least 3 * columns.size() bytes); by default Read's.
    virtual void ReadPixelsRgb(std::int32_t y, std::span<const std::int32_t> columns,
                               std::span<std::uint8_t> rgb) const;
};

// The picture a conversion writes: all 64000 GRB words.
using PictureBytes = std::span<std::uint8_t, kPictureBytes>;

}  // namespace quorvel
