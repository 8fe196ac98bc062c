#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "codecs/picture_rows.h"
#include "doc/picture_format.h"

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
};

// Where the picture samples the source: the step in source pixels per picture pixel and the
// source position of picture column 0 and row 0.
struct PictureFitting {
    double step;
    double originX;
    double originY;
};

// The column and row factors, multiplied in: dividing by 320 and 200 rounds differently.
inline constexpr double kColumnFactor = 0.003125;
inline constexpr double kRowFactor = 0.005;

PictureFitting FitToPicture(std::int32_t width, std::int32_t height);

// The source index of a position: trunc(biased) - 10000, where biased is the position with
// 10000.0 added in, so that positions just below 0 fall outside the source.
inline constexpr double kIndexBias = 10000.0;
std::int64_t SourceIndex(double biased);

// The source column sampled for picture column x and the source row for picture row y; outside
// 0..width-1 or 0..height-1 the picture pixel is a margin.
std::int64_t SampleColumn(const PictureFitting& fit, int x);
std::int64_t SampleRow(const PictureFitting& fit, int y);

using PictureBytes = std::span<std::uint8_t, kPictureBytes>;

}  // namespace quorvel
