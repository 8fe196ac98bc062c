#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "codecs/picture_rows.h"
#include "convert/conversion_settings.h"
#include "convert/picture_format.h"
#include "convert/picture_sampler.h"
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

// The area sampler that fits a width by height source under the framing, for a read that feeds
// it along with others; FittedFrom makes the picture once every pixel is in.
std::unique_ptr<PictureSampler> AreaAverageSampler(std::int32_t width, std::int32_t height,
                                                   const FrameChoice& framing);
FittedPicture FittedFrom(PictureSampler& sampler, std::int32_t width, std::int32_t height,
                         const FrameChoice& framing);

// Fits the whole source by the conversion's area average, reading each source row it needs once,
// top to bottom, a span at a time.
FittedPicture FitByAreaAverage(const PixelSource& source, const FrameChoice& framing = {});
// The same for a decoder's rows, given in the decoder's order; error is the decoding's first
// error, when the picture must be thrown away.
FittedPicture FitByAreaAverage(PictureRows& rows, const FrameChoice& framing, PictureCause& error);

}  // namespace quorvel
