#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "codecs/bmp_decoder.h"
#include "codecs/picture_rows.h"
#include "platform/dib_section.h"
#include "platform/picture_cause.h"
#include "platform/positional_source.h"

namespace quorvel {

enum class PictureFormat { unknown, bmp, png, jpeg, gif, webp };

// Bytes at the start of a file that tell its format.
inline constexpr std::size_t kFormatSignatureBytes = 12;

// Bytes a file of a format starts with; kAnyByte where any value will do.
inline constexpr std::int16_t kAnyByte = -1;
struct FormatSignature {
    std::array<std::int16_t, kFormatSignatureBytes> bytes;
    std::size_t length;
};

// A picture format the program reads, and how: one entry of PictureFormats().
struct PictureFormatEntry {
    PictureFormat format;
    std::string_view name;                         // as the help and the manual name it
    std::span<const FormatSignature> signatures;   // any one of them tells the format
    std::span<const std::string_view> extensions;  // lower case, no dot; the usual one first
    // A file that ends inside a signature is refused as cut (truncatedSignature); without this
    // the format's own loader tells how its header is cut.
    bool refusesCutSignature;
    // The picture's rows from its source, which the sniffing read may hold the head of.
    RowsResult (*openRows)(std::unique_ptr<PositionalSource> source, const DecodeRequest& request);
    // The picture as a bitmap of the rows that rows selects, where the format can be read so;
    // null otherwise.
    BitmapResult (*openBitmap)(PositionalSource& source, const RowSelection& rows);
};

// Every format, in the order the help, the manual and the file dialogs list them.
std::span<const PictureFormatEntry> PictureFormats();

// The format the first bytes of a file show, never guessed from a name; null for none.
const PictureFormatEntry* FindPictureFormat(std::span<const std::uint8_t> head);
PictureFormat SniffPictureFormat(std::span<const std::uint8_t> head);

// Whether head, a whole file, ends inside the signature of a format that refuses a cut one.
bool EndsInsideSignature(std::span<const std::uint8_t> head);

}  // namespace quorvel
