#pragma once

#include <memory>
#include <system_error>

#include "codecs/picture_formats.h"
#include "codecs/picture_rows.h"
#include "codecs/picture_source.h"
#include "platform/positional_source.h"

namespace quorvel {

// A picture's source with its head read once and the format the head shows.
struct SniffedPicture {
    std::unique_ptr<HeadedSource> source;        // null when the head could not be read
    const PictureFormatEntry* format = nullptr;  // null for none known

    // Why a picture of no known format is refused: a file cut inside a signature, or none.
    PictureCause Refusal() const;
};

// Reads the head of source and tells its format; ec is set when the head cannot be read.
SniffedPicture SniffPicture(std::unique_ptr<PositionalSource> source, std::error_code& ec);

// The picture's rows through its format's opener, a BMP file's streamed; a failure when the
// picture cannot be opened (as Refusal() says for a format none knows), with the file system's
// cause when a BMP file cannot be read.
RowsResult OpenPictureRows(SniffedPicture picture, const DecodeRequest& request);
// The same from a source not sniffed yet.
RowsResult OpenPictureRows(std::unique_ptr<PositionalSource> source, const DecodeRequest& request);

}  // namespace quorvel
