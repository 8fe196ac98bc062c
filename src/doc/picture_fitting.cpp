/*
 * Maps picture cells to source pixels: the larger of the two scales keeps the whole source
 * visible, and centred origins split the margins evenly.
 */
#include "doc/picture_fitting.h"

namespace quorvel {

PictureFitting FitToPicture(std::int32_t width, std::int32_t height) {
    const double w = width;
    const double h = height;
    double step = w * kColumnFactor;
    if (step < h * kRowFactor) step = h * kRowFactor;
    return {step, (w - step * (kPictureWidth - 1.0)) * 0.5,
            (h - step * (kPictureHeight - 1.0)) * 0.5};
}

// Truncating after the bias rounds down: -0.5 becomes 9999.5, then 9999, giving -1, a margin,
// where a bare cast would give 0.
std::int64_t SourceIndex(double biased) {
    // Positions of any real bitmap stay far inside the 64-bit range.
    return static_cast<std::int64_t>(biased) - static_cast<std::int64_t>(kIndexBias);
}

std::int64_t SampleColumn(const PictureFitting& fit, int x) {
    return SourceIndex(((x * fit.step) + fit.originX) + kIndexBias);
}

std::int64_t SampleRow(const PictureFitting& fit, int y) {
    return SourceIndex(((y * fit.step) + fit.originY) + kIndexBias);
}

}  // namespace quorvel
