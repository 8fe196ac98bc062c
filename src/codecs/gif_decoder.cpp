/*
 * Turns the first image of a GIF into RGB rows with giflib. OpenGifRows connects giflib to the
 * source, walks the records up to the first image descriptor, settles the canvas size and palette,
 * and moves all of it into a FrameReader. That reader then belongs to one of two row classes,
 * chosen by the interlace flag: GifRows decodes a line as each row is asked for, while
 * InterlacedGifRows pushes rows to a sink in stored order. Both depend on giflib's position in the
 * compressed data, so lines must be taken strictly one after another.
 */
#include "codecs/gif_decoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <vector>

#include "codecs/held_picture.h"
#include "codecs/picture_source.h"
#include "platform/dib_format.h"
#include "platform/pixel_limit.h"

namespace quorvel {

namespace {

// The rows of each interlace pass: the first row and the step between rows.
constexpr std::array<int, 4> kPassRowStart{0, 4, 2, 1};
// A frame 10 rows high is stored as rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. A pass whose
// first row lies beyond a small frame has no rows at all.
constexpr std::array<int, 4> kPassRowStep{8, 8, 4, 2};

// What giflib's read callback works on. giflib keeps its bare address as UserData, so it lives on
// the heap, where moving its unique_ptr leaves the address unchanged.
struct Input {
    std::unique_ptr<SourceReader> source;
    bool ended = false;
};

// A short count is how giflib learns that a read failed. The ended flag remembers it, so that
// FromGif can tell missing data from bad data whatever error code giflib settles on.
int ReadInput(GifFileType* gif, GifByteType* buffer, int length) {
    auto& input = *static_cast<Input*>(gif->UserData);
    if (length <= 0) return 0;
    const std::size_t got = input.source->Read({buffer, static_cast<std::size_t>(length)});
    if (got < static_cast<std::size_t>(length)) input.ended = true;
    return static_cast<int>(got);
}

// The source's own failure is tested first, because giflib sees it only as a short read and would
// report it like a file that ends early. Codes not listed count as truncation if the input ran
// out, otherwise as corruption.
PictureCause FromGif(int code, const Input& input) {
    if (input.source->Failed()) return PictureCause::fileError;
    switch (code) {
        case D_GIF_ERR_READ_FAILED:
        case D_GIF_ERR_EOF_TOO_SOON: return PictureCause::truncatedPixels;
        case D_GIF_ERR_NOT_GIF_FILE: return PictureCause::notBmp;
        case D_GIF_ERR_NOT_ENOUGH_MEM: return PictureCause::outOfMemory;
        case D_GIF_ERR_NO_COLOR_MAP: return PictureCause::badColorTable;
        default: return input.ended ? PictureCause::truncatedPixels : PictureCause::corruptData;
    }
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};

// The position is in canvas pixels. The palette has 256 entries whatever the size of the file's
// colour table, so any 8-bit index can be looked up without a range check.
struct Frame {
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::array<std::uint32_t, 256> palette{};  // 0xRRGGBB; transparent and missing entries black
};

// The screen's row through the frame's row of colour indexes: the frame's pixels in their
// colours, black around them.
void ScreenRow(const Frame& frame, const std::uint8_t* indexes, std::span<std::uint8_t> rgb) {
    // The whole row is cleared first, because the loop writes only columns left to left + width -
    // 1 and the buffer may still hold an earlier row. The caller's row must reach at least left +
    // width pixels, which the widened canvas guarantees.
    std::fill(rgb.begin(), rgb.end(), std::uint8_t{0});
    for (std::int32_t x = 0; x < frame.width; ++x) {
        const std::uint32_t c = frame.palette[indexes[x]];
        std::uint8_t* p = &rgb[static_cast<std::size_t>(frame.left + x) * kRgbPixelBytes];
        p[0] = static_cast<std::uint8_t>(c >> 16);
        p[1] = static_cast<std::uint8_t>(c >> 8);
        p[2] = static_cast<std::uint8_t>(c);
    }
}

// A frame's decoder and its colours; rows of the frame are read in the order they are stored.
struct FrameReader {
    // Declared before gif, so it is destroyed after it: members go in reverse order, and the
    // giflib handle still points at this Input while it is being closed.
    std::unique_ptr<Input> input;
    std::unique_ptr<GifFileType, GifCloser> gif;
    Frame frame;
    std::vector<std::uint8_t> indexes;  // one row of the frame

    // Decodes the next stored line into indexes, which must already hold frame.width entries. Each
    // call moves giflib on by one line, so a caller must make exactly one call for each frame row.
    PictureCause NextLine() {
        if (DGifGetLine(gif.get(), indexes.data(), frame.width) != GIF_OK)
            return FromGif(gif->Error, *input);
        return PictureCause::none;
    }
};

class GifRows final : public PictureRows {
public:
    GifRows(std::int32_t width, std::int32_t height, FrameReader reader)
        : PictureRows(width, height), m_reader(std::move(reader)) {}

private:
    PictureCause DecodeRow(std::span<std::uint8_t> rgb) override {
        const Frame& frame = m_reader.frame;
        // Canvas row to frame row: with top 5, canvas row 7 is frame row 2, and canvas row 3 gives
        // -2, above the frame. Rows outside the frame are filled black without touching giflib,
        // which keeps its next line matched to the next frame row.
        const std::int32_t y = NextRow() - frame.top;
        if (y < 0 || y >= frame.height) {
            std::fill(rgb.begin(), rgb.end(), std::uint8_t{0});
            return PictureCause::none;
        }
        if (const PictureCause e = m_reader.NextLine(); e != PictureCause::none) return e;
        ScreenRow(frame, m_reader.indexes.data(), rgb);
        return PictureCause::none;
    }

    FrameReader m_reader;
};

// An interlaced frame, given as it is stored: the screen's rows above and below it black, then
// each of its rows in the order of the four interlace passes.
class InterlacedGifRows final : public OwnOrderRows {
public:
    InterlacedGifRows(std::int32_t width, std::int32_t height, FrameReader reader,
                      std::vector<std::uint8_t> rgb)
        : OwnOrderRows(width, height), m_reader(std::move(reader)), m_rgb(std::move(rgb)) {}

private:
    PictureCause DeliverAll(PixelSink& sink) override {
        const Frame& frame = m_reader.frame;
        const RowView view{m_rgb.data(), ChannelOrder::rgb};
        // The rows outside the frame must go first: they share m_rgb with the frame's rows, and it
        // is black only until ScreenRow first writes to it.
        for (std::int32_t y = 0; y < Height(); ++y)
            if ((y < frame.top || y >= frame.top + frame.height) && sink.WantsRow(y))
                sink.Take({0, y, 1, 0, Width(), view});
        for (std::size_t pass = 0; pass < kPassRowStart.size(); ++pass) {
            for (std::int32_t y = kPassRowStart[pass]; y < frame.height; y += kPassRowStep[pass]) {
                // The line is decoded even when the sink does not want its row, since the
                // compressed data can't be entered further on. Only the colouring and delivery are
                // skipped.
                if (const PictureCause e = m_reader.NextLine(); e != PictureCause::none) return e;
                if (!sink.WantsRow(frame.top + y)) continue;
                ScreenRow(frame, m_reader.indexes.data(), m_rgb);
                sink.Take({0, frame.top + y, 1, 0, Width(), view});
            }
        }
        return PictureCause::none;
    }

    FrameReader m_reader;
    std::vector<std::uint8_t> m_rgb;  // black until the first row of the frame
};

// Reads records up to the first frame's descriptor; the graphics control block before it gives
// the transparent colour.
PictureCause FindFirstFrame(GifFileType* gif, const Input& input, int& transparent) {
    // Stays at this value, which is negative, unless a graphics control block names a colour. If
    // several such blocks come before the image, the last one read decides.
    transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return FromGif(gif->Error, input);
        if (type == IMAGE_DESC_RECORD_TYPE)
            return DGifGetImageDesc(gif) == GIF_OK ? PictureCause::none
                                                   : FromGif(gif->Error, input);
        // The file ended properly but held no image, so there is no size to give.
        if (type == TERMINATE_RECORD_TYPE) return PictureCause::badDimensions;
        if (type != EXTENSION_RECORD_TYPE) return PictureCause::corruptData;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) != GIF_OK) return FromGif(gif->Error, input);
        // The first byte of a giflib extension block is its length and the data follows it, hence
        // block[0] and block + 1. A block that giflib can't parse is passed over and leaves the
        // transparent colour as it was.
        if (code == GRAPHICS_EXT_FUNC_CODE && block) {
            GraphicsControlBlock control{};
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                transparent = control.TransparentColor;
        }
        // Every remaining sub-block has to be read, up to the null that marks the end. Otherwise
        // the next DGifGetRecordType would start in the middle of the extension.
        while (block)
            if (DGifGetExtensionNext(gif, &block) != GIF_OK) return FromGif(gif->Error, input);
    }
}

}  // namespace

RowsResult OpenGifRows(std::unique_ptr<PositionalSource> source) {
    auto input = std::make_unique<Input>();
    input->source = std::make_unique<SourceReader>(std::move(source));
    int code = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(input.get(), ReadInput, &code));
    if (!gif) return NoRows(FromGif(code, *input));
    int transparent = NO_TRANSPARENT_COLOR;
    if (const PictureCause e = FindFirstFrame(gif.get(), *input, transparent);
        e != PictureCause::none)
        return NoRows(e);

    const GifImageDesc& image = gif->Image;
    Frame frame{image.Left, image.Top, image.Width, image.Height, image.Interlace, {}};
    if (frame.width <= 0 || frame.height <= 0) return NoRows(PictureCause::badDimensions);
    // A frame may reach past the logical screen: on a screen 100 wide, a frame at left 90 and 20
    // wide makes the canvas 110 wide.
    const std::int32_t width = std::max(gif->SWidth, frame.left + frame.width);
    const std::int32_t height = std::max(gif->SHeight, frame.top + frame.height);
    if (width > kMaxDibDimension || height > kMaxDibDimension)
        return NoRows(PictureCause::tooLarge);
    // The whole screen is given, row by row, however small the frame on it.
    if (const PictureCause e = CheckPicturePixels(width, height); e != PictureCause::none)
        return NoRows(e);
    // The frame's own colour table takes precedence over the one shared by the whole file.
    const ColorMapObject* map = image.ColorMap ? image.ColorMap : gif->SColorMap;
    if (!map || !map->Colors) return NoRows(PictureCause::badColorTable);
    const int entries = std::min<int>(map->ColorCount, static_cast<int>(frame.palette.size()));
    for (int i = 0; i < entries; ++i) {
        const GifColorType& c = map->Colors[i];
        frame.palette[static_cast<std::size_t>(i)] =
            std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue;
    }
    // Done after the colours are copied, so that black replaces whatever the table holds for this
    // index. The lower bound rejects NO_TRANSPARENT_COLOR.
    if (transparent >= 0 && transparent < static_cast<int>(frame.palette.size()))
        frame.palette[static_cast<std::size_t>(transparent)] = 0;

    FrameReader reader{std::move(input), std::move(gif), frame, {}};
    std::vector<std::uint8_t> rgb;
    try {
        reader.indexes.resize(static_cast<std::size_t>(frame.width));
        // The resize fills the row with zeros, and InterlacedGifRows relies on that for the black
        // rows it gives first. A frame without interlacing has no use for this buffer.
        if (frame.interlaced) rgb.resize(static_cast<std::size_t>(width) * kRgbPixelBytes);
    } catch (const std::bad_alloc&) {
        return NoRows(PictureCause::outOfMemory);
    }
    if (!frame.interlaced) return std::make_unique<GifRows>(width, height, std::move(reader));
    return std::make_unique<InterlacedGifRows>(width, height, std::move(reader), std::move(rgb));
}

}  // namespace quorvel
