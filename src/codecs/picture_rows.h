#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <system_error>
#include <vector>

#include "platform/dib_format.h"
#include "platform/failure.h"
#include "platform/picture_cause.h"

namespace quorvel {

// Bytes per pixel of a decoded row: 8-bit red, green and blue, in that order.
inline constexpr std::size_t kRgbPixelBytes = 3;

// The order of the three bytes of a pixel in a row that a decoder gives as it holds it.
enum class ChannelOrder { rgb, bgr };

// A row of 8-bit pixels, three bytes each in the given order, owned by whoever gave it.
struct RowView {
    const std::uint8_t* bytes = nullptr;
    ChannelOrder order = ChannelOrder::rgb;
};

// A decoded picture given row by row, top to bottom: the streaming form of the PNG, JPEG, GIF and
// WebP decoders. Each row is given once, in order; a decoder holds only what it needs for the
// rows still to come, so memory does not grow with the picture's height. A reader that needs
// several rows at a time (a filter) keeps its own window of them. A decoder whose pixels come in
// an order of its own (Adam7 passes, GIF's interlace, a turned JPEG) gives them in that order
// through Deliver, holding none of the picture whole; read in rows, it decodes the whole picture
// into memory first (OwnOrderRows). Colours are sRGB, transparency is composed over black, and
// every channel has 8 bits.
class PixelSink;

class PictureRows {
public:
    virtual ~PictureRows() = default;
    PictureRows(const PictureRows&) = delete;
    PictureRows& operator=(const PictureRows&) = delete;

    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    // The number of the next row to be read or skipped.
    std::int32_t NextRow() const { return m_nextRow; }

    // Fills rgb (at least Width() * 3 bytes) with the next row. On an error, and for every call
    // after one, the error is returned and rgb holds black; a read past the last row gives
    // badDimensions.
    PictureCause ReadRow(std::span<std::uint8_t> rgb);
    // The next row as the decoder holds it, without a copy where it can: Width() pixels in
    // view.order, valid until the next read or skip. Errors as ReadRow's, with view black.
    PictureCause ReadRowView(RowView& view);
    // Passes over count rows, more cheaply than reading them where the decoder can.
    PictureCause SkipRows(std::int32_t count);
    // Gives every pixel not read yet to sink, in the order the decoder has them, without holding
    // the whole picture: by default the remaining rows top to bottom, each as one run, those the
    // sink does not want skipped. Errors as ReadRow's; pixels given before one stay given.
    virtual PictureCause Deliver(PixelSink& sink);

protected:
    PictureRows(std::int32_t width, std::int32_t height) : m_width(width), m_height(height) {}

    // The error that stopped the reading, or none.
    PictureCause Error() const { return m_error; }
    // Ends a Deliver of a decoder's own: every row given, or the error that stopped it (which
    // every later call returns).
    PictureCause Delivered(PictureCause e);

    // The row NextRow() into rgb, exactly Width() * 3 bytes.
    virtual PictureCause DecodeRow(std::span<std::uint8_t> rgb) = 0;
    // Passes over count rows from NextRow(); by default decodes them into scratch memory.
    virtual PictureCause DiscardRows(std::int32_t count);
    // The row NextRow() as a view; by default decoded into memory of this object's own.
    virtual PictureCause ViewRow(RowView& view);

private:
    std::int32_t m_width;
    std::int32_t m_height;
    std::int32_t m_nextRow = 0;
    PictureCause m_error = PictureCause::none;
    std::vector<std::uint8_t> m_scratch;
    std::vector<std::uint8_t> m_viewRow;
};

// A decoder's rows, or why it gives none: the picture's cause, with the file system's when the
// file could not be read. The failure names no file; the caller that knows it adds it.
using RowsResult = Result<std::unique_ptr<PictureRows>>;

// A decoder's way out: no rows, for the picture's cause.
inline Failure NoRows(PictureCause e, FileCause cause = FileCauses::none) {
    return PictureFailure({}, e, cause);
}
// The same for a source read: for a fileError, the file system's cause that ec tells.
Failure SourceFailure(PictureCause e, const std::error_code& ec);

// How a picture is fitted to the box it is decoded for, its aspect ratio kept: inside the box,
// or covering it (what reaches beyond is cut, or the picture is stretched to the box).
enum class BoxFit { inside, cover };

// What a picture is decoded for: to be fitted to a box of boxWidth by boxHeight pixels. A
// decoder that can decode at a reduced size (JPEG) keeps at least twice the fitted size in each
// direction; a zero box means full size.
struct DecodeRequest {
    std::int32_t boxWidth = 0;
    std::int32_t boxHeight = 0;
    BoxFit fit = BoxFit::inside;
};

// Memory the WebP decoder may hold for a picture it decodes whole: the limit of any bitmap's
// pixel memory.
inline constexpr std::uint64_t kMaxWholeDecodeBytes = kMaxDibHeapBytes;

}  // namespace quorvel
