#include "codecs/gif_decoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <vector>

#include "codecs/picture_source.h"
#include "platform/dib_format.h"
#include "platform/pixel_limit.h"

namespace quorvel {

namespace {

// The rows of each interlace pass: the first row and the step between rows.
constexpr std::array<int, 4> kPassRowStart{0, 4, 2, 1};
constexpr std::array<int, 4> kPassRowStep{8, 8, 4, 2};

struct Input {
    std::unique_ptr<SourceReader> source;
    bool ended = false;
};

int ReadInput(GifFileType* gif, GifByteType* buffer, int length) {
    auto& input = *static_cast<Input*>(gif->UserData);
    if (length <= 0) return 0;
    const std::size_t got = input.source->Read({buffer, static_cast<std::size_t>(length)});
    if (got < static_cast<std::size_t>(length)) input.ended = true;
    return static_cast<int>(got);
}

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

struct Frame {
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::array<std::uint32_t, 256> palette{};  // 0xRRGGBB; transparent and missing entries black
};

class GifRows final : public PictureRows {
public:
    GifRows(std::int32_t width, std::int32_t height, std::unique_ptr<Input> input,
            std::unique_ptr<GifFileType, GifCloser> gif, const Frame& frame,
            std::vector<std::uint8_t> indexes)
        : PictureRows(width, height),
          m_input(std::move(input)),
          m_gif(std::move(gif)),
          m_frame(frame),
          m_held(!indexes.empty()),
          m_indexes(m_held ? std::move(indexes)
                           : std::vector<std::uint8_t>(static_cast<std::size_t>(frame.width))) {}

private:
    PictureCause DecodeRow(std::span<std::uint8_t> rgb) override {
        const std::int32_t y = NextRow() - m_frame.top;
        std::fill(rgb.begin(), rgb.end(), std::uint8_t{0});
        if (y < 0 || y >= m_frame.height) return PictureCause::none;
        std::uint8_t* indexes = m_indexes.data();
        if (m_held) {
            indexes += static_cast<std::size_t>(y) * static_cast<std::size_t>(m_frame.width);
        } else if (DGifGetLine(m_gif.get(), indexes, m_frame.width) != GIF_OK) {
            return FromGif(m_gif->Error, *m_input);
        }
        const std::int32_t shown = std::min(m_frame.width, Width() - m_frame.left);
        for (std::int32_t x = 0; x < shown; ++x) {
            const std::uint32_t c = m_frame.palette[indexes[x]];
            std::uint8_t* p = &rgb[static_cast<std::size_t>(m_frame.left + x) * kRgbPixelBytes];
            p[0] = static_cast<std::uint8_t>(c >> 16);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c);
        }
        return PictureCause::none;
    }

    std::unique_ptr<Input> m_input;
    std::unique_ptr<GifFileType, GifCloser> m_gif;
    Frame m_frame;
    bool m_held;
    std::vector<std::uint8_t> m_indexes;  // the whole frame when held, else one row
};

// Reads records up to the first frame's descriptor; the graphics control block before it gives
// the transparent colour.
PictureCause FindFirstFrame(GifFileType* gif, const Input& input, int& transparent) {
    transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return FromGif(gif->Error, input);
        if (type == IMAGE_DESC_RECORD_TYPE)
            return DGifGetImageDesc(gif) == GIF_OK ? PictureCause::none
                                                   : FromGif(gif->Error, input);
        if (type == TERMINATE_RECORD_TYPE) return PictureCause::badDimensions;
        if (type != EXTENSION_RECORD_TYPE) return PictureCause::corruptData;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) != GIF_OK) return FromGif(gif->Error, input);
        if (code == GRAPHICS_EXT_FUNC_CODE && block) {
            GraphicsControlBlock control{};
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                transparent = control.TransparentColor;
        }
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
    const std::int32_t width = std::max(gif->SWidth, frame.left + frame.width);
    const std::int32_t height = std::max(gif->SHeight, frame.top + frame.height);
    if (width > kMaxDibDimension || height > kMaxDibDimension)
        return NoRows(PictureCause::tooLarge);
    // The whole screen is given, row by row, however small the frame on it.
    if (const PictureCause e = CheckPicturePixels(width, height); e != PictureCause::none)
        return NoRows(e);
    const ColorMapObject* map = image.ColorMap ? image.ColorMap : gif->SColorMap;
    if (!map || !map->Colors) return NoRows(PictureCause::badColorTable);
    const int entries = std::min<int>(map->ColorCount, static_cast<int>(frame.palette.size()));
    for (int i = 0; i < entries; ++i) {
        const GifColorType& c = map->Colors[i];
        frame.palette[static_cast<std::size_t>(i)] =
            std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue;
    }
    if (transparent >= 0 && transparent < static_cast<int>(frame.palette.size()))
        frame.palette[static_cast<std::size_t>(transparent)] = 0;

    std::vector<std::uint8_t> indexes;
    if (frame.interlaced) {
        const std::uint64_t bytes =
            static_cast<std::uint64_t>(frame.width) * static_cast<std::uint64_t>(frame.height);
        if (bytes > kMaxWholeDecodeBytes) return NoRows(PictureCause::overDecodeLimit);
        try {
            indexes.resize(static_cast<std::size_t>(bytes));
        } catch (const std::bad_alloc&) {
            return NoRows(PictureCause::outOfMemory);
        }
        for (std::size_t pass = 0; pass < kPassRowStart.size(); ++pass) {
            for (std::int32_t y = kPassRowStart[pass]; y < frame.height; y += kPassRowStep[pass]) {
                GifPixelType* row =
                    &indexes[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width)];
                if (DGifGetLine(gif.get(), row, frame.width) != GIF_OK)
                    return NoRows(FromGif(gif->Error, *input));
            }
        }
    }
    return std::make_unique<GifRows>(width, height, std::move(input), std::move(gif), frame,
                                     std::move(indexes));
}

}  // namespace quorvel
