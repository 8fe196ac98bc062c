#include "convert/area_average.h"

#include <algorithm>
#include <array>

#include "convert/picture_framing.h"
#include "convert/picture_sampling.h"

namespace quorvel {

namespace {

std::uint8_t Byte(std::int32_t channel) { return static_cast<std::uint8_t>(channel); }

}  // namespace

std::size_t FittedPicture::InsideCount() const {
    return static_cast<std::size_t>(std::count(inside.begin(), inside.end(), true));
}

FittedPicture FitByAreaAverage(const PixelSource& source, Framing framing) {
    const PictureFrame frame = FramePicture(source.Width(), source.Height(), framing);
    const std::unique_ptr<SampleRows> rows = SamplePicture(source, Resampling::area, framing);
    std::array<bool, kPictureWidth> columnInside;
    for (int x = 0; x < kPictureWidth; ++x)
        columnInside[x] = InsideSource(frame.columns, SampleIndex(frame.columns, x));
    FittedPicture picture;
    RowSamples samples;
    for (int y = 0; y < kPictureHeight; ++y) {
        rows->Row(y, samples);
        if (!InsideSource(frame.rows, SampleIndex(frame.rows, y))) continue;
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

}  // namespace quorvel
