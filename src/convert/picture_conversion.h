#pragma once

#include "convert/conversion_settings.h"
#include "convert/picture_fitting.h"

namespace quorvel {

// Converts the source into all 64000 words of the picture as the settings ask, dithering only
// when diffusion is on. The default settings take the default import's own path, byte for byte
// and without allocating.
void ConvertIntoPicture(const PixelSource& source, const ConversionSettings& settings,
                        bool diffusion, PictureBytes picture);

// The general path, row by row: the settings' sampling, then their reduction. With the default
// settings it gives the same picture as the default path.
void ConvertRowByRow(const PixelSource& source, const ConversionSettings& settings, bool diffusion,
                     PictureBytes picture);

}  // namespace quorvel
