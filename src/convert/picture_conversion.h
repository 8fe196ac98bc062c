#pragma once

#include "codecs/picture_rows.h"
#include "codecs/pixel_runs.h"
#include "convert/conversion_settings.h"
#include "convert/pixel_source.h"
#include "convert/sample_rows.h"

namespace quorvel {

// Converts the source into all 64000 words of the picture as the settings ask, row by row: the
// settings' sampling, their adjustments, then their reduction, dithering only when diffusion is
// on. The default
// settings make the picture the program has always made.
void ConvertIntoPicture(const PixelSource& source, const ConversionSettings& settings,
                        bool diffusion, PictureBytes picture);
// The same for a decoder's rows, their pixels given in the decoder's order, and to alsoTo as
// well when it is set (a second sampling of the same read). The decoding's first error, with the
// picture left as it was; none when it is written.
PictureCause ConvertIntoPicture(PictureRows& rows, const ConversionSettings& settings,
                                bool diffusion, PictureBytes picture, PixelSink* alsoTo = nullptr);
// The reduction of sampled rows into the picture, as the settings and the switch ask; the
// samples as they stand, not adjusted.
void ReduceIntoPicture(SampleRows& rows, const ConversionSettings& settings, bool diffusion,
                       PictureBytes picture);

}  // namespace quorvel
