#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "convert/area_average.h"
#include "convert/conversion_settings.h"
#include "convert/picture_format.h"
#include "measure/picture_quality.h"
#include "platform/failure.h"

namespace quorvel {

// Reads the original picture file as the document's import reads it (any format it knows, by
// content, a JPEG at the scale the import decodes it at) and fits it by area average under the
// framing; the failure when the file cannot be read.
Result<FittedPicture> FitPictureFile(const std::filesystem::path& original,
                                     const FrameChoice& framing = {});

// Reads the original picture file as the document's import reads it (any format it knows, by
// content, a JPEG at the scale the import decodes it at), fits it by area average under the
// framing the picture was made with and measures picture against it; the failure when the file
// cannot be read.
Result<PictureQuality> MeasurePictureFileQuality(
    const std::filesystem::path& original, std::span<const std::uint8_t, kPictureBytes> picture,
    const FrameChoice& framing = {});

}  // namespace quorvel
