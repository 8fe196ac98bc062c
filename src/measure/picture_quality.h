#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "doc/area_average.h"
#include "doc/conversion_settings.h"
#include "doc/picture_format.h"
#include "framework/exceptions.h"
#include "platform/dib_error.h"

namespace quorvel {

// How close a converted picture is to its original, over the pixels outside the margins.
struct PictureQuality {
    std::size_t pixels = 0;    // picture pixels compared; 0 when the original has no area
    double psnr = 0;           // peak signal-to-noise ratio in dB; infinite when equal
    double meanCiede2000 = 0;  // mean CIEDE2000 difference
};

// Compares picture (GRB words, widened as the board shows them) with original pixel by pixel
// wherever original is inside.
PictureQuality MeasurePictureQuality(const FittedPicture& original,
                                     std::span<const std::uint8_t, kPictureBytes> picture);

// The readout in one line: the PSNR with two decimals, the mean difference with three.
std::string QualityText(const PictureQuality& quality);

// Reads the original picture file as the document's import reads it (any format it knows, by
// content, a JPEG at the scale the import decodes it at) and fits it by area average under the
// framing; false with *why set when the file cannot be read, and when *why is fileError,
// *fileCause saying why.
bool FitPictureFile(const std::filesystem::path& original, FittedPicture& fitted,
                    DibError* why = nullptr, CFileException::Cause* fileCause = nullptr,
                    Framing framing = Framing::fit);

// Reads the original picture file as the document's import reads it (any format it knows, by
// content, a JPEG at the scale the import decodes it at), fits it by area average under the
// framing the picture was made with and measures picture against it; false with *why set when
// the file cannot be read, and when *why is fileError, *fileCause saying why.
bool MeasurePictureFileQuality(const std::filesystem::path& original,
                               std::span<const std::uint8_t, kPictureBytes> picture,
                               PictureQuality& quality, DibError* why = nullptr,
                               CFileException::Cause* fileCause = nullptr,
                               Framing framing = Framing::fit);

}  // namespace quorvel
