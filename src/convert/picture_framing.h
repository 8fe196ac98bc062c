#pragma once

#include <cstdint>
#include <vector>

#include "convert/conversion_settings.h"

namespace quorvel {

// The column and row factors, multiplied in: dividing by 320 and 200 rounds differently.
inline constexpr double kColumnFactor = 0.003125;
inline constexpr double kRowFactor = 0.005;

// The source index of a position: trunc(biased) - 10000, where biased is the position with
// 10000.0 added in, so that positions just below 0 fall outside the source.
inline constexpr double kIndexBias = 10000.0;
std::int64_t SourceIndex(double biased);

// How one axis of the picture (320 columns or 200 rows) lies over the source. Picture index i
// owns the cell of source positions from edge i to edge i + 1.
struct AxisFrame {
    std::int64_t length;  // source pixels along the axis; none when zero or negative
    int count;            // picture pixels along the axis

    // Point sampling takes source position i * step + origin, the cell's centre, formed in
    // double precision in exactly that order (SampleIndex).
    double step;
    double origin;

    // The same cells exactly: edge i is (offset + 2 * i * num) / (2 * den) source pixels, so a
    // cell is num / den source pixels wide. Set only when length is above zero.
    std::int64_t num;
    std::int64_t den;
    std::int64_t offset;

    // Point sampling takes the source pixel under each exact cell's centre instead: for every
    // frame but the square, centred one the program has always sampled by step and origin.
    bool exactCentres = false;
};

struct PictureFrame {
    AxisFrame columns;
    AxisFrame rows;
};

// The source index point sampling takes for picture index i along the axis:
// SourceIndex(((i * step) + origin) + kIndexBias), or with exactCentres
// floor((offset + (2 * i + 1) * num) / (2 * den)).
std::int64_t SampleIndex(const AxisFrame& axis, int i);

// The margin rule: a picture pixel shows the source when the indexes sampled for its column and
// its row both lie inside the source. Elsewhere point sampling shows black and the readout
// compares nothing; the area average, which counts the part of a cell outside the source as
// black, may still give such a pixel some colour from the cell's part inside.
constexpr bool InsideSource(const AxisFrame& axis, std::int64_t index) {
    return index >= 0 && index < axis.length;
}

// The source rows that point sampling reads for a width by height source under the framing, one
// flag per row, top row first.
std::vector<bool> SampledRows(std::int32_t width, std::int32_t height, const FrameChoice& choice);

// The cells of a width by height source under the choice. With square pixels, the cells of
// SquareFrame; with another pixel aspect (fit and fill), cells whose width and height keep the
// aspect's proportion (a 5:6 cell is 1.2 times as tall as it is wide), exact ratios of the
// source, point sampled at their exact centres. Under fill the cells are then moved to the
// focus; under stretch the aspect and the focus do not count.
PictureFrame FramePicture(std::int32_t width, std::int32_t height, const FrameChoice& choice);

// The square cells of the framing, centred: under fit, the whole source with the aspect kept,
// one step for both axes (the larger of width * kColumnFactor and height * kRowFactor), which
// the default conversion has always sampled by.
PictureFrame SquareFrame(std::int32_t width, std::int32_t height, Framing framing);

}  // namespace quorvel
