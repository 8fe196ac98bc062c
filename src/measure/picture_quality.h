#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "convert/area_average.h"
#include "convert/picture_format.h"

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

}  // namespace quorvel
