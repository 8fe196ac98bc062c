#pragma once

#include <memory>

#include "codecs/picture_rows.h"
#include "platform/positional_source.h"

namespace quorvel {

// A PNG file's rows through libspng. A picture without interlacing streams its rows; an
// interlaced one gives its Adam7 passes through Deliver, holding none of them (read in rows, it
// is decoded whole first). Alpha and transparent colours are composed over
// black, 16-bit channels rounded to 8 bits, and an ICC profile other than sRGB is converted to
// sRGB (an sRGB chunk wins over a profile). A failure (no rows) when the header cannot be read.
RowsResult OpenPngRows(std::unique_ptr<PositionalSource> source);

}  // namespace quorvel
