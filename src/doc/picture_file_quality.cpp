#include "doc/picture_file_quality.h"

#include <utility>

#include "convert/dib_pixel_source.h"
#include "convert/streamed_pixel_source.h"
#include "doc/picture_file.h"

namespace quorvel {

bool FitPictureFile(const std::filesystem::path& original, FittedPicture& fitted, DibError* why,
                    CFileException::Cause* fileCause, Framing framing) {
    // Every row is read, streamed, so that a picture of any size can be fitted.
    PictureReading reading;
    reading.streamBmp = true;
    reading.framing = framing;
    const OpenedPicture opened = OpenPictureFile(original, why, fileCause, reading);
    if (opened.bitmap) {
        fitted = FitByAreaAverage(DibPixelSource(*opened.bitmap), framing);
        return true;
    }
    if (!opened.rows) return false;
    const StreamedPixelSource source(*opened.rows);
    FittedPicture result = FitByAreaAverage(source, framing);
    if (source.Error() != DibError::none) {
        if (why) *why = source.Error();
        return false;
    }
    fitted = std::move(result);
    return true;
}

bool MeasurePictureFileQuality(const std::filesystem::path& original,
                               std::span<const std::uint8_t, kPictureBytes> picture,
                               PictureQuality& quality, DibError* why,
                               CFileException::Cause* fileCause, Framing framing) {
    FittedPicture fitted;
    if (!FitPictureFile(original, fitted, why, fileCause, framing)) return false;
    quality = MeasurePictureQuality(fitted, picture);
    return true;
}

}  // namespace quorvel
