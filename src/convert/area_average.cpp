/*
 * Fits a source into the picture's rectangle by area averaging and marks which pixels show the
 * source. Both FitByAreaAverage forms build a sampler, feed it the source and then have FittedFrom
 * draw the rows. Feeding has to end before that, since rows are drawn from what the sampler holds
 * by then.
 */
#include "convert/area_average.h"

#include <algorithm>
#include <array>

#include "convert/picture_framing.h"

namespace quorvel {

namespace {

// Narrows without clamping, so channel must already lie in 0 to 255, as an average of bytes does.
std::uint8_t Byte(std::int32_t channel) { return static_cast<std::uint8_t>(channel); }

}  // namespace

std::size_t FittedPicture::InsideCount() const {
    return static_cast<std::size_t>(std::count(inside.begin(), inside.end(), true));
}

std::unique_ptr<PictureSampler> AreaAverageSampler(std::int32_t width, std::int32_t height,
                                                   const FrameChoice& framing) {
    return MakePictureSampler(width, height, Resampling::area, framing);
}

FittedPicture FittedFrom(PictureSampler& sampler, std::int32_t width, std::int32_t height,
                         const FrameChoice& framing) {
    // Has to come from the same size and framing the sampler was built with, or inside would not
    // match its cells.
    const PictureFrame frame = FramePicture(width, height, framing);
    std::array<bool, kPictureWidth> columnInside;
    for (int x = 0; x < kPictureWidth; ++x)
        columnInside[x] = InsideSource(frame.columns, SampleIndex(frame.columns, x));
    FittedPicture picture;
    RowSamples samples;
    for (int y = 0; y < kPictureHeight; ++y) {
        // Margin rows are never asked for, so their pixels keep the black and false that
        // FittedPicture starts with.
        if (!InsideSource(frame.rows, SampleIndex(frame.rows, y))) continue;
        sampler.Row(y, samples);
        for (int x = 0; x < kPictureWidth; ++x) {
            if (!columnInside[x]) continue;
            const std::size_t at = std::size_t{kPictureWidth} * y + x;
            const Rgb& c = samples[x];
            picture.pixels[at] = {Byte(c.red), Byte(c.green), Byte(c.blue)};
            picture.inside[at] = true;
        }
    }
    return picture;
}

FittedPicture FitByAreaAverage(const PixelSource& source, const FrameChoice& framing) {
    const std::unique_ptr<PictureSampler> sampler =
        AreaAverageSampler(source.Width(), source.Height(), framing);
    sampler->ReadFrom(source);
    return FittedFrom(*sampler, source.Width(), source.Height(), framing);
}

FittedPicture FitByAreaAverage(PictureRows& rows, const FrameChoice& framing, PictureCause& error) {
    const std::unique_ptr<PictureSampler> sampler =
        AreaAverageSampler(rows.Width(), rows.Height(), framing);
    // A failed delivery does not stop the drawing: only error tells the caller.
    error = rows.Deliver(*sampler);
    return FittedFrom(*sampler, rows.Width(), rows.Height(), framing);
}

}  // namespace quorvel
