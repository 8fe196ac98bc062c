/*
 * Fits a source into the picture with its aspect kept and scans it at one sample per picture
 * pixel. The fitting gives a step and an origin, from which column and row indices are derived;
 * indices outside the source become black margin. The scan then reduces each colour to a GRB word,
 * with or without Sierra Lite diffusion.
 */
#include "convert/picture_fitting.h"

#include <algorithm>
#include <array>

#include "convert/grb_reduction.h"
#include "platform/byte_order.h"

namespace quorvel {

namespace {

using ErrorRow = SierraLiteRow;

}  // namespace

PictureFitting FitToPicture(std::int32_t width, std::int32_t height) {
    const double w = width;
    const double h = height;
    double step = w * kColumnFactor;
    // The larger ratio wins, so the whole source fits. A 640 by 200 source gives 2 across against
    // 1 down: step 2, originX 1, originY -99. Picture rows 50 to 149 then sample source rows 1 to
    // 199, and the others are margin.
    if (step < h * kRowFactor) step = h * kRowFactor;
    return {step, (w - step * (kPictureWidth - 1.0)) * 0.5,
            (h - step * (kPictureHeight - 1.0)) * 0.5};
}

// The cast truncates towards zero, so the bias is needed to round down: -0.5 becomes 9999.5, then
// 9999, then -1. Without it, -0.5 would give 0 and count as inside.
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

void ScanIntoPicture(const PixelSource& source, bool diffusion, PictureBytes picture) {
    const std::int64_t width = source.Width();
    const std::int64_t height = source.Height();
    const PictureFitting fit = FitToPicture(source.Width(), source.Height());

    // A column's index depends on x alone, so each is formed once, exactly as for every pixel.
    std::array<std::int64_t, kPictureWidth> columns;
    for (int x = 0; x < kPictureWidth; ++x) columns[x] = SampleColumn(fit, x);

    std::array<ErrorRow, 2> errors{};
    for (int y = 0; y < kPictureHeight; ++y) {
        ErrorRow& current = errors[y % 2];
        ErrorRow& next = errors[1 - y % 2];
        // Drops the errors already used by row y - 1 before this row adds its own for row y + 1.
        next.fill({});

        const std::int64_t ry = SampleRow(fit, y);
        const bool rowInside = ry >= 0 && ry < height;
        const int direction = y % 2 == 0 ? 1 : -1;
        int x = direction > 0 ? 0 : kPictureWidth - 1;
        for (int i = 0; i < kPictureWidth; ++i, x += direction) {
            Rgb c{0, 0, 0};
            const std::int64_t rx = columns[x];
            // The range is tested in 64 bits, before the casts narrow the indices for Read.
            if (rowInside && rx >= 0 && rx < width) {
                const std::uint32_t v =
                    source.Read(static_cast<std::int32_t>(rx), static_cast<std::int32_t>(ry));
                c = UnpackPixel(v);
            }
            // Margin pixels pass through here too, so error carried from the source's edge can
            // still tint the black beside it.
            if (diffusion) c = DiffuseSierraLite(c, current, next, x, direction);
            const std::uint16_t word = Quantise(c);
            StoreLe16(picture.data() + PictureWordOffset(x, y), word);
        }
    }
}

}  // namespace quorvel
