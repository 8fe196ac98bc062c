#pragma once

#include <cstdint>
#include <vector>

#include "convert/conversion_settings.h"

namespace quorvel {

// How one axis of the picture (320 columns or 200 rows) lies over the source. Picture index i
// owns the cell of source positions from edge i to edge i + 1.
struct AxisFrame {
    std::int64_t length;  // source pixels along the axis; none when zero or negative
    int count;            // picture pixels along the axis

    // Point sampling takes source position i * step + origin, the cell's centre, formed in
    // double precision as the default fitting forms it.
    double step;
    double origin;

    // The same cells exactly: edge i is (offset + 2 * i * num) / (2 * den) source pixels, so a
    // cell is num / den source pixels wide. Set only when length is above zero.
    std::int64_t num;
    std::int64_t den;
    std::int64_t offset;
};

struct PictureFrame {
    AxisFrame columns;
    AxisFrame rows;
};

// The source index point sampling takes for picture index i along the axis, formed as the default
// fitting forms it.
std::int64_t SampleIndex(const AxisFrame& axis, int i);

// The source rows that point sampling reads for a width by height source under the framing, one
// flag per row, top row first.
std::vector<bool> SampledRows(std::int32_t width, std::int32_t height, Framing framing);

// The cells of a width by height source under the framing. Fit gives the default fitting's
// step and origins bit for bit.
PictureFrame FramePicture(std::int32_t width, std::int32_t height, Framing framing);

}  // namespace quorvel
