#include "convert/picture_framing.h"

#include <algorithm>

#include "convert/picture_format.h"

namespace quorvel {

namespace {

// A cell width as the exact ratio of a source length to a picture length.
struct Ratio {
    std::int64_t num;
    std::int64_t den;
};

// The position of index 0 that centres count steps on the source.
double CentredOrigin(std::int64_t length, int count, double step) {
    return (static_cast<double>(length) - step * (count - 1.0)) * 0.5;
}

AxisFrame Axis(std::int64_t length, int count, double step, Ratio cell) {
    AxisFrame a{length, count, step, CentredOrigin(length, count, step), 0, 0, 0};
    if (length > 0) {
        a.num = cell.num;
        a.den = cell.den;
        // Centred: the cells together are count * num / den wide, the source length wide.
        a.offset = length * cell.den - count * cell.num;
    }
    return a;
}

}  // namespace

std::int64_t SourceIndex(double biased) {
    // Positions of any real bitmap stay far inside the 64-bit range.
    return static_cast<std::int64_t>(biased) - static_cast<std::int64_t>(kIndexBias);
}

std::int64_t SampleIndex(const AxisFrame& axis, int i) {
    return SourceIndex(((i * axis.step) + axis.origin) + kIndexBias);
}

std::vector<bool> SampledRows(std::int32_t width, std::int32_t height, Framing framing) {
    std::vector<bool> sampled(static_cast<std::size_t>(std::max<std::int32_t>(height, 0)));
    const AxisFrame rows = FramePicture(width, height, framing).rows;
    for (int y = 0; y < kPictureHeight; ++y)
        if (const std::int64_t row = SampleIndex(rows, y); InsideSource(rows, row))
            sampled[static_cast<std::size_t>(row)] = true;
    return sampled;
}

PictureFrame FramePicture(std::int32_t width, std::int32_t height, Framing framing) {
    const double w = width;
    const double h = height;
    const Ratio byWidth{width, kPictureWidth};
    const Ratio byHeight{height, kPictureHeight};
    // Which side sets a common cell: width / 320 against height / 200, exactly.
    const bool widthIsWider =
        std::int64_t{width} * kPictureHeight >= std::int64_t{height} * kPictureWidth;

    switch (framing) {
        case Framing::stretch:
            return {Axis(width, kPictureWidth, w * kColumnFactor, byWidth),
                    Axis(height, kPictureHeight, h * kRowFactor, byHeight)};
        case Framing::fill: {
            double step = w * kColumnFactor;
            if (step > h * kRowFactor) step = h * kRowFactor;
            const Ratio cell = widthIsWider ? byHeight : byWidth;
            return {Axis(width, kPictureWidth, step, cell),
                    Axis(height, kPictureHeight, step, cell)};
        }
        case Framing::fit: break;
    }
    double step = w * kColumnFactor;
    if (step < h * kRowFactor) step = h * kRowFactor;
    const Ratio cell = widthIsWider ? byWidth : byHeight;
    return {Axis(width, kPictureWidth, step, cell), Axis(height, kPictureHeight, step, cell)};
}

}  // namespace quorvel
