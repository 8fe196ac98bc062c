/*
 * Measures how close a converted picture comes to its original file, by averaging the original
 * down to the picture's framing and comparing the two.
 */
#include "doc/picture_file_quality.h"

#include <utility>

#include "convert/dib_pixel_source.h"
#include "doc/picture_file.h"

namespace quorvel {

Result<FittedPicture> FitPictureFile(const std::filesystem::path& original,
                                     const FrameChoice& framing) {
    // Every row is read, streamed, so that a picture of any size can be fitted.
    PictureReading reading;
    reading.streamBmp = true;
    reading.framing = framing;
    const Result<OpenedPicture> opened = OpenPictureFile(original, reading);
    if (!opened) return opened.failure();
    if (opened.value().bitmap)
        return FitByAreaAverage(DibPixelSource(*opened.value().bitmap), framing);
    PictureCause error = PictureCause::none;
    // A decode can fail after some rows were averaged, so fitted is returned only once error has
    // been checked.
    FittedPicture fitted = FitByAreaAverage(*opened.value().rows, framing, error);
    if (error != PictureCause::none) return PictureFailure(original, error);
    return fitted;
}

// The framing should be the one the picture was converted with, or the comparison sets different
// parts of the original against each other.
Result<PictureQuality> MeasurePictureFileQuality(
    const std::filesystem::path& original, std::span<const std::uint8_t, kPictureBytes> picture,
    const FrameChoice& framing) {
    const Result<FittedPicture> fitted = FitPictureFile(original, framing);
    if (!fitted) return fitted.failure();
    return MeasurePictureQuality(fitted.value(), picture);
}

}  // namespace quorvel
