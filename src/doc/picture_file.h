#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "codecs/picture_rows.h"
#include "doc/conversion_settings.h"
#include "framework/exceptions.h"
#include "platform/dib_error.h"
#include "platform/dib_section.h"

namespace quorvel {

// A picture file opened by its content: a BMP file as a bitmap, a PNG, JPEG, GIF or WebP picture
// as a decoder's rows, decoded for the picture's rectangle under the framing (fill and stretch
// cover it, so a reduced decode keeps twice the covering size). Exactly one is set once opened.
struct OpenedPicture {
    std::unique_ptr<CDibSection> bitmap;
    std::unique_ptr<PictureRows> rows;

    explicit operator bool() const { return bitmap || rows; }
};

// Reads the format from the file's first bytes, never from its name. A file of no known format
// (or one that cannot be opened) goes to the BMP loader, which says why it refuses it; when *why
// is fileError, *fileCause says why the file could not be read. Empty with *why set on failure.
OpenedPicture OpenPictureFile(const std::filesystem::path& path, DibError* why = nullptr,
                              CFileException::Cause* fileCause = nullptr,
                              Framing framing = Framing::fit);
// A picture file held in memory by the same rules.
OpenedPicture OpenPictureFile(std::span<const std::uint8_t> bytes, DibError* why = nullptr,
                              Framing framing = Framing::fit);

}  // namespace quorvel
