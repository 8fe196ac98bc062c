#pragma once

#include <cstdint>
#include <vector>

#include "convert/conversion_settings.h"
#include "convert/picture_format.h"
#include "convert/pixel_source.h"

namespace quorvel {

// A source fitted into the picture's rectangle under the framing, each picture pixel the sample
// that the area resampling converts (the average of its cell, the part outside the source
// counted as black): what a converted picture is measured against.
struct FittedPicture {
    static constexpr std::size_t kPixels = std::size_t{kPictureWidth} * kPictureHeight;

    // Row by row, top row first; margin pixels are black.
    std::vector<Rgb8> pixels = std::vector<Rgb8>(kPixels, Rgb8{0, 0, 0});
    // False for the margins, as InsideSource draws them: the pixels whose sample falls outside
    // the source.
    std::vector<bool> inside = std::vector<bool>(kPixels, false);

    std::size_t InsideCount() const;
};

// Fits the whole source by the conversion's area average, reading each source row it needs once,
// top to bottom, so that a streamed source holds one row.
FittedPicture FitByAreaAverage(const PixelSource& source, Framing framing = Framing::fit);

}  // namespace quorvel
