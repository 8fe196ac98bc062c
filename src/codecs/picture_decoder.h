#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "codecs/byte_source.h"
#include "codecs/picture_rows.h"

namespace quorvel {

enum class PictureFormat { unknown, bmp, png, jpeg, gif, webp };

// Bytes at the start of a file that tell its format.
inline constexpr std::size_t kFormatSignatureBytes = 12;

// The format the first bytes of a file show; never guessed from a name.
PictureFormat SniffPictureFormat(std::span<const std::uint8_t> head);

// Whether head, a whole file, ends inside the signature of a format other than BMP (whose own
// loader tells how its header is cut).
bool EndsInsideSignature(std::span<const std::uint8_t> head);

// The streaming decoder of a PNG, JPEG, GIF or WebP picture, chosen by the source's content;
// null with *error set when the picture cannot be opened, and notBmp when it is none of these
// (a BMP file included: it has its own loader).
std::unique_ptr<PictureRows> OpenPictureRows(std::unique_ptr<ByteSource> source,
                                             const DecodeRequest& request, DibError* error);

}  // namespace quorvel
