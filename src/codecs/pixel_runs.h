#pragma once

#include <cstdint>

#include "codecs/picture_rows.h"

namespace quorvel {

// Decoded pixels placed in the picture as it is displayed: count pixels, the first at (x, y),
// each next one (stepX, stepY) further. A row read top to bottom is (0, y) stepping (1, 0); a row
// of an interlaced pass steps the pass's column spacing; a stored row of a turned picture becomes
// a displayed column, stepping (0, 1) or (0, -1).
struct PixelRun {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t stepX = 1;
    std::int32_t stepY = 0;
    std::int32_t count = 0;
    RowView pixels;  // count pixels next to each other, kRgbPixelBytes each, in pixels.order
};

// Takes a picture's pixels in whatever order its decoder gives them. Every displayed pixel a
// sink wants is given exactly once; a decoder may leave out runs that lie wholly in rows or
// columns the sink does not want, and skip decoding them where it can.
class PixelSink {
public:
    virtual ~PixelSink() = default;
    virtual void Take(const PixelRun& run) = 0;
    virtual bool WantsRow(std::int32_t /*y*/) const { return true; }
    virtual bool WantsColumn(std::int32_t /*x*/) const { return true; }
};

}  // namespace quorvel
