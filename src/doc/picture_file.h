#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "codecs/bmp_decoder.h"
#include "codecs/picture_formats.h"
#include "codecs/picture_rows.h"
#include "convert/conversion_settings.h"
#include "platform/dib_section.h"
#include "platform/failure.h"
#include "platform/positional_source.h"

namespace quorvel {

// A picture file opened by its content: a BMP file as a bitmap, a PNG, JPEG, GIF or WebP picture
// as a decoder's rows, decoded for the picture's rectangle. Exactly one is set once opened.
struct OpenedPicture {
    std::unique_ptr<DibSection> bitmap;
    std::unique_ptr<PictureRows> rows;
    PictureFormat format = PictureFormat::unknown;
    // Whether the rows' size follows the decode request (a JPEG or WebP reduced to the box);
    // other pictures are decoded the same for any request.
    bool sizedByRequest = false;
    DecodeRequest request;

    explicit operator bool() const { return bitmap || rows; }
};

// How a picture file is read for a picture.
struct PictureReading {
    // Of a BMP file read into a bitmap, the rows to read (all when empty); the rest are black.
    RowSelection bmpRows;
    // A BMP file's rows streamed as a decoder's instead, a block of them held at a time: for
    // reading every row of a picture of any size.
    bool streamBmp = false;
    // The framing the picture is made for: a reduced decode keeps at least two source pixels for
    // each picture pixel's width and height under it.
    FrameChoice framing;
};

// What a picture is decoded for under the choice: a box of the picture's shape on the monitor,
// so that a reduced decode keeps at least twice the fitted size across each cell.
DecodeRequest DecodeRequestFor(const FrameChoice& choice);

// Reads the format from the file's first bytes, never from its name. A file of no known format
// (or one that cannot be opened) goes to the BMP loader, which says why it refuses it; a file
// that cannot be read fails as a fileError with the file system's cause.
Result<OpenedPicture> OpenPictureFile(const std::filesystem::path& path,
                                      const PictureReading& reading = {});
// A picture file held in memory by the same rules.
Result<OpenedPicture> OpenPictureFile(std::span<const std::uint8_t> bytes,
                                      const PictureReading& reading = {});
// A picture file from any source by the same rules, its head read once: the format is told and
// the picture opened from the same read.
Result<OpenedPicture> OpenPictureFile(std::unique_ptr<PositionalSource> source,
                                      const PictureReading& reading);

}  // namespace quorvel
