#pragma once

#include <cstdint>
#include <memory>

#include "codecs/picture_rows.h"
#include "platform/positional_source.h"

namespace quorvel {

// The denominator N of the smallest of libjpeg's scales 1/8, 1/4, 1/2 and 1 at which a picture
// of width by height is still at least twice its size fitted into the request's box, in each
// direction; 1 for an empty box.
int JpegScaleDenominator(std::int64_t width, std::int64_t height, const DecodeRequest& request);

// A JPEG file's rows through libjpeg-turbo, decoded at the scale above (of the picture as the
// EXIF orientation turns it). A baseline picture streams its rows; a progressive or multi-scan one
// is held whole by libjpeg as coefficients, within what the machine can hold. One that must be
// turned gives its stored rows through Deliver, each where the turned picture shows it (read in
// rows, it is decoded whole first). An embedded ICC profile other than sRGB is converted to
// sRGB; CMYK is taken as Adobe's inverted form. Data that ends early or is damaged is an error,
// also where libjpeg itself would only warn. A failure (no rows) when the header cannot be read.
RowsResult OpenJpegRows(std::unique_ptr<PositionalSource> source, const DecodeRequest& request);

}  // namespace quorvel
