#pragma once

#include "convert/conversion_settings.h"
#include "convert/pixel_source.h"

namespace quorvel {

// Converts the source into all 64000 words of the picture as the settings ask, row by row: the
// settings' sampling, then their reduction, dithering only when diffusion is on. The default
// settings make the picture the program has always made.
void ConvertIntoPicture(const PixelSource& source, const ConversionSettings& settings,
                        bool diffusion, PictureBytes picture);

}  // namespace quorvel
