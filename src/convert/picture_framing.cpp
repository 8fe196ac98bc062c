#include "convert/picture_framing.h"

#include <algorithm>
#include <numeric>

#include "convert/picture_format.h"

namespace quorvel {

namespace {

// A cell width as the exact ratio of a source length to a picture length.
struct Ratio {
    std::int64_t num;
    std::int64_t den;
};

Ratio Lowest(std::int64_t num, std::int64_t den) {
    const std::int64_t d = std::gcd(num, den);
    return d > 1 ? Ratio{num / d, den / d} : Ratio{num, den};
}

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

// Moves a fill axis's cells so that the point at focus / kFocusUnit of the source lies in their
// middle, as far as they stay inside the source; centred cells stay exactly as they are. The
// offset is rounded to the axis's unit, 1 / (2 * den) source pixels.
void Refocus(AxisFrame& a, std::int32_t focus) {
    const std::int64_t slack = a.offset;  // the centred offset: half the source left uncovered
    if (a.length <= 0 || slack <= 0) return;
    const std::int64_t f = std::clamp<std::int64_t>(focus, 0, kFocusUnit);
    // 2 * f * length * den / kFocusUnit rounded, split so that no product leaves 64 bits.
    const std::int64_t whole = a.length * a.den;
    const std::int64_t point =
        2 * f * (whole / kFocusUnit) + (2 * f * (whole % kFocusUnit) + kFocusUnit / 2) / kFocusUnit;
    const std::int64_t offset = std::clamp(point - a.count * a.num, std::int64_t{0}, 2 * slack);
    a.origin += static_cast<double>(offset - slack) / (2.0 * static_cast<double>(a.den));
    a.offset = offset;
    a.exactCentres = a.exactCentres || offset != slack;
}

// The cells for pixels aspect.width wide to aspect.height tall on the monitor: each cell's width
// is its height times aspect.width / aspect.height, so that the monitor shows the source in its
// own proportions.
PictureFrame AspectFrame(std::int64_t width, std::int64_t height, PixelAspect aspect,
                         Framing framing) {
    const std::int64_t p = aspect.width;
    const std::int64_t q = aspect.height;
    // Width decides when the rows it sets are the taller (fit) or the shorter (fill):
    // width * q / (320 * p) against height / 200, multiplied out.
    const std::int64_t byWidth = width * q * kPictureHeight;
    const std::int64_t byHeight = height * p * kPictureWidth;
    const bool widthDecides = framing == Framing::fit ? byWidth >= byHeight : byWidth <= byHeight;
    const Ratio columns = widthDecides ? Lowest(width, kPictureWidth)
                                       : Lowest(height * p, std::int64_t{kPictureHeight} * q);
    const Ratio rows = widthDecides ? Lowest(width * q, std::int64_t{kPictureWidth} * p)
                                    : Lowest(height, kPictureHeight);
    auto step = [](Ratio r) { return static_cast<double>(r.num) / static_cast<double>(r.den); };
    PictureFrame frame{Axis(width, kPictureWidth, step(columns), columns),
                       Axis(height, kPictureHeight, step(rows), rows)};
    frame.columns.exactCentres = frame.rows.exactCentres = true;
    return frame;
}

}  // namespace

std::int64_t SourceIndex(double biased) {
    // Positions of any real bitmap stay far inside the 64-bit range.
    return static_cast<std::int64_t>(biased) - static_cast<std::int64_t>(kIndexBias);
}

std::int64_t SampleIndex(const AxisFrame& axis, int i) {
    if (axis.exactCentres && axis.den > 0) {
        const std::int64_t twice = axis.offset + (2 * std::int64_t{i} + 1) * axis.num;
        const std::int64_t unit = 2 * axis.den;
        return twice >= 0 ? twice / unit : -((-twice + unit - 1) / unit);
    }
    return SourceIndex(((i * axis.step) + axis.origin) + kIndexBias);
}

std::vector<bool> SampledRows(std::int32_t width, std::int32_t height, const FrameChoice& choice) {
    std::vector<bool> sampled(static_cast<std::size_t>(std::max<std::int32_t>(height, 0)));
    const AxisFrame rows = FramePicture(width, height, choice).rows;
    for (int y = 0; y < kPictureHeight; ++y)
        if (const std::int64_t row = SampleIndex(rows, y); InsideSource(rows, row))
            sampled[static_cast<std::size_t>(row)] = true;
    return sampled;
}

PictureFrame FramePicture(std::int32_t width, std::int32_t height, const FrameChoice& choice) {
    const Framing framing = choice.framing;
    PictureFrame frame;
    if (framing != Framing::stretch && choice.aspect != kSquarePixels && width > 0 && height > 0)
        frame = AspectFrame(width, height, choice.aspect, framing);
    else
        frame = SquareFrame(width, height, framing);
    if (framing == Framing::fill) {
        Refocus(frame.columns, choice.focus.x);
        Refocus(frame.rows, choice.focus.y);
    }
    return frame;
}

PictureFrame SquareFrame(std::int32_t width, std::int32_t height, Framing framing) {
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
