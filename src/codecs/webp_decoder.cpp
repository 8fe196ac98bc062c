#include "codecs/webp_decoder.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "codecs/colour_profile.h"
#include "codecs/held_picture.h"
#include "codecs/picture_source.h"
#include "codecs/pixel_compose.h"
#include "platform/pixel_limit.h"

namespace quorvel {

namespace {

constexpr std::size_t kRgbaPixelBytes = 4;
// An animation decoder keeps its canvas and the one before it, both RGBA.
constexpr std::size_t kAnimationPixelBytes = 2 * kRgbaPixelBytes;
// The file is given to the decoder in pieces of this size.
constexpr std::size_t kFeedBytes = 64 * 1024;
// What may come before the picture's own data and is held to read its features and profile:
// the container's headers, the profile and chunks of other kinds.
constexpr std::size_t kMaxHeadBytes = kMaxProfileBytes + (1u << 20);

enum WebpFormat { kUndefinedFormat = 0, kLossy = 1, kLossless = 2 };

// Composes RGBA pixels over black into RGB, front to back, so that rgb may start where rgba does.
void ComposeRow(const std::uint8_t* rgba, std::uint8_t* rgb, std::size_t pixels) {
    for (std::size_t x = 0; x < pixels; ++x) {
        const std::uint8_t* p = rgba + x * kRgbaPixelBytes;
        const std::uint8_t r = OverBlack8(p[0], p[3]), g = OverBlack8(p[1], p[3]),
                           b = OverBlack8(p[2], p[3]);
        rgb[x * kRgbPixelBytes] = r;
        rgb[x * kRgbPixelBytes + 1] = g;
        rgb[x * kRgbPixelBytes + 2] = b;
    }
}

struct DemuxDeleter {
    void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};
struct AnimDeleter {
    void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

// libwebp reports some allocations it could not make as a damaged stream; the C library's
// allocator leaves ENOMEM in errno, which tells the two apart.
PictureCause DamagedOrOutOfMemory() {
    return errno == ENOMEM ? PictureCause::outOfMemory : PictureCause::corruptData;
}

PictureCause FromStatus(VP8StatusCode status) {
    return status == VP8_STATUS_OUT_OF_MEMORY ? PictureCause::outOfMemory : DamagedOrOutOfMemory();
}

// The profile from the head of the file, which holds every chunk before the picture's data.
PictureCause ReadProfile(const WebPData& head, std::unique_ptr<SrgbConversion>& conversion) {
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    const std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemuxPartial(&head, &state));
    if (!demux) return DamagedOrOutOfMemory();
    if (!(WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG)) return PictureCause::none;
    WebPChunkIterator chunk{};
    PictureCause e = PictureCause::none;
    if (WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk))
        e = SrgbConversion::Create({chunk.chunk.bytes, chunk.chunk.size},
                                   SrgbConversion::Input::rgb, conversion);
    WebPDemuxReleaseChunkIterator(&chunk);
    return e;
}

// Reads the start of the file until its features tell what the picture is: for a still one,
// through the header of its data, so that every chunk before it (the profile) is in head.
PictureCause ReadFeatures(SourceReader& reader, std::vector<std::uint8_t>& head,
                          WebPBitstreamFeatures& features) {
    for (;;) {
        const std::size_t at = head.size();
        if (at > kMaxHeadBytes) return PictureCause::tooLarge;
        head.resize(at + kFeedBytes);
        const std::size_t got = reader.Read(std::span(head).subspan(at));
        head.resize(at + got);
        if (reader.Failed()) return PictureCause::fileError;
        features = {};
        errno = 0;
        switch (WebPGetFeatures(head.data(), head.size(), &features)) {
            case VP8_STATUS_OK:
                if (features.has_animation || features.format != kUndefinedFormat || got == 0)
                    return PictureCause::none;
                break;
            case VP8_STATUS_NOT_ENOUGH_DATA:
                if (got == 0) return PictureCause::truncatedPixels;
                break;
            case VP8_STATUS_UNSUPPORTED_FEATURE: return PictureCause::unsupportedPicture;
            case VP8_STATUS_OUT_OF_MEMORY: return PictureCause::outOfMemory;
            default: return DamagedOrOutOfMemory();
        }
    }
}

PictureCause DecodeFirstFrame(const WebPData& data, std::unique_ptr<HeldPicture>& picture) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return PictureCause::unsupportedPicture;
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    const std::unique_ptr<WebPAnimDecoder, AnimDeleter> decoder(
        WebPAnimDecoderNew(&data, &options));
    if (!decoder) return DamagedOrOutOfMemory();
    WebPAnimInfo info{};
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) return DamagedOrOutOfMemory();
    auto held = HeldPicture::Create(static_cast<std::int32_t>(info.canvas_width),
                                    static_cast<std::int32_t>(info.canvas_height));
    if (!held) return held.failure().picture;
    picture = std::move(held.value());
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) || !canvas)
        return DamagedOrOutOfMemory();
    for (std::int32_t y = 0; y < picture->Height(); ++y)
        ComposeRow(canvas + static_cast<std::size_t>(y) * info.canvas_width * kRgbaPixelBytes,
                   picture->Row(y).data(), info.canvas_width);
    return PictureCause::none;
}

// The first frame of an animation, from the whole file: libwebp's animation decoder reads it so.
RowsResult OpenAnimationRows(SourceReader& reader, std::vector<std::uint8_t>& bytes,
                             const WebPBitstreamFeatures& features) {
    const std::uint64_t area =
        static_cast<std::uint64_t>(features.width) * static_cast<std::uint64_t>(features.height);
    if (area * kAnimationPixelBytes > kMaxWholeDecodeBytes)
        return NoRows(PictureCause::overDecodeLimit);
    std::vector<std::uint8_t> rest;
    if (const PictureCause e = ReadAllBytes(reader, kMaxWholeDecodeBytes - bytes.size(), rest);
        e != PictureCause::none)
        return NoRows(e);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    const WebPData data{bytes.data(), bytes.size()};
    std::unique_ptr<SrgbConversion> conversion;
    if (const PictureCause e = ReadProfile(data, conversion); e != PictureCause::none)
        return NoRows(e);
    std::unique_ptr<HeldPicture> picture;
    if (const PictureCause e = DecodeFirstFrame(data, picture); e != PictureCause::none)
        return NoRows(e);
    if (conversion)
        for (std::int32_t y = 0; y < picture->Height(); ++y)
            conversion->Convert(picture->Row(y).data(), picture->Row(y).data(),
                                static_cast<std::size_t>(picture->Width()));
    return HeldPictureRows(std::move(picture));
}

// libwebp's incremental decoder and the output it writes, which it allocates whole at the size
// decoded (scaled or full) and which stays where it is until the decoder is deleted.
struct IncrementalDecode {
    WebPDecoderConfig config{};  // the decoder keeps pointers into it
    WebPIDecoder* decoder = nullptr;

    IncrementalDecode() = default;
    IncrementalDecode(const IncrementalDecode&) = delete;
    IncrementalDecode& operator=(const IncrementalDecode&) = delete;
    ~IncrementalDecode() {
        WebPIDelete(decoder);
        WebPFreeDecBuffer(&config.output);
    }
};

// A still picture's rows as libwebp decodes them, the file fed to it only as far as the rows
// read need. A lossy picture's bytes are copied into the decoder, which keeps only those it has
// not used yet; a lossless one's are all needed to the end and are held here, in one piece that
// libwebp reads in place, as it would hold them itself.
class WebpRows final : public PictureRows {
public:
    WebpRows(PictureSize size, std::unique_ptr<SourceReader> reader,
             std::unique_ptr<IncrementalDecode> decode, std::unique_ptr<SrgbConversion> conversion,
             bool alpha, bool holdsFile)
        : PictureRows(size.width, size.height),
          m_reader(std::move(reader)),
          m_decode(std::move(decode)),
          m_conversion(std::move(conversion)),
          m_alpha(alpha),
          m_holdsFile(holdsFile),
          m_feed(holdsFile ? 0 : kFeedBytes),
          m_row(static_cast<std::size_t>(size.width) * kRgbPixelBytes) {}

    // Gives the decoder the start of the file, read before it was made.
    PictureCause Start(std::vector<std::uint8_t>& head) {
        if (!m_holdsFile) return Give(head);
        m_held = std::move(head);
        return Give(m_held);
    }

private:
    PictureCause DecodeRow(std::span<std::uint8_t> rgb) override {
        const std::uint8_t* row = nullptr;
        if (const PictureCause e = Decoded(row); e != PictureCause::none) return e;
        const auto pixels = static_cast<std::size_t>(Width());
        if (m_alpha) {
            ComposeRow(row, rgb.data(), pixels);
            row = rgb.data();
        }
        if (m_conversion)
            m_conversion->Convert(row, rgb.data(), pixels);
        else if (!m_alpha)
            std::memcpy(rgb.data(), row, pixels * kRgbPixelBytes);
        return PictureCause::none;
    }

    PictureCause ViewRow(RowView& view) override {
        if (m_alpha || m_conversion) {
            view = {m_row.data(), ChannelOrder::rgb};
            return DecodeRow(m_row);
        }
        const std::uint8_t* row = nullptr;
        const PictureCause e = Decoded(row);
        view = {row, ChannelOrder::rgb};
        return e;
    }

    PictureCause DiscardRows(std::int32_t count) override { return FeedUntil(NextRow() + count); }

    // The row NextRow() as libwebp wrote it.
    PictureCause Decoded(const std::uint8_t*& row) {
        if (const PictureCause e = FeedUntil(NextRow() + 1); e != PictureCause::none) return e;
        row = m_pixels + static_cast<std::size_t>(NextRow()) * m_stride;
        return PictureCause::none;
    }

    // Feeds the decoder until rows rows are decoded; a file that ends before is damaged, as
    // libwebp calls a stream that ends early.
    PictureCause FeedUntil(std::int32_t rows) {
        while (m_decodedRows < rows) {
            std::span<std::uint8_t> into = m_feed;
            if (m_holdsFile) {
                try {
                    m_held.resize(m_held.size() + kFeedBytes);
                } catch (const std::bad_alloc&) {
                    return PictureCause::outOfMemory;
                }
                into = std::span(m_held).last(kFeedBytes);
            }
            const std::size_t got = m_reader->Read(into);
            if (m_holdsFile) m_held.resize(m_held.size() - kFeedBytes + got);
            if (m_reader->Failed()) return PictureCause::fileError;
            if (got == 0) return PictureCause::corruptData;
            const PictureCause e = m_holdsFile ? Give(m_held) : Give(into.first(got));
            if (e != PictureCause::none) return e;
        }
        return PictureCause::none;
    }

    // Bytes for the decoder: the next ones, or all of them so far when the file is held.
    PictureCause Give(std::span<const std::uint8_t> bytes) {
        errno = 0;
        const VP8StatusCode status =
            m_holdsFile ? WebPIUpdate(m_decode->decoder, bytes.data(), bytes.size())
                        : WebPIAppend(m_decode->decoder, bytes.data(), bytes.size());
        if (status != VP8_STATUS_OK && status != VP8_STATUS_SUSPENDED) return FromStatus(status);
        int lastY = 0, width = 0, height = 0, stride = 0;
        std::uint8_t* pixels = WebPIDecGetRGB(m_decode->decoder, &lastY, &width, &height, &stride);
        if (!pixels) return PictureCause::none;
        if (width != Width() || height != Height()) return PictureCause::corruptData;
        m_pixels = pixels;
        m_stride = static_cast<std::size_t>(stride);
        m_decodedRows = lastY;
        return PictureCause::none;
    }

    std::unique_ptr<SourceReader> m_reader;
    std::unique_ptr<IncrementalDecode> m_decode;
    std::unique_ptr<SrgbConversion> m_conversion;
    bool m_alpha;
    bool m_holdsFile;
    std::vector<std::uint8_t> m_feed;  // the next bytes, when the file is not held
    std::vector<std::uint8_t> m_held;  // the file so far, when it is
    std::vector<std::uint8_t> m_row;
    const std::uint8_t* m_pixels = nullptr;
    std::size_t m_stride = 0;
    std::int32_t m_decodedRows = 0;
};

}  // namespace

PictureSize WebpDecodeSize(std::int32_t width, std::int32_t height, const DecodeRequest& request) {
    const PictureSize full{width, height};
    const std::int64_t boxW = request.boxWidth, boxH = request.boxHeight;
    const std::int64_t w = width, h = height;
    if (boxW <= 0 || boxH <= 0 || w <= 0 || h <= 0) return full;
    // As for a JPEG's scale: inside the box the relatively wider side decides, covering it the
    // other; the tests are multiplied out to stay exact.
    const bool wider = boxW * h <= boxH * w;
    const bool widthDecides = request.fit == BoxFit::inside ? wider : !wider;
    if (widthDecides) {
        if (2 * boxW >= w) return full;
        return {static_cast<std::int32_t>(2 * boxW),
                static_cast<std::int32_t>((2 * boxW * h + w - 1) / w)};
    }
    if (2 * boxH >= h) return full;
    return {static_cast<std::int32_t>((2 * boxH * w + h - 1) / h),
            static_cast<std::int32_t>(2 * boxH)};
}

RowsResult OpenWebpRows(std::unique_ptr<PositionalSource> source, const DecodeRequest& request) {
    auto reader = std::make_unique<SourceReader>(std::move(source));
    std::vector<std::uint8_t> head;
    WebPBitstreamFeatures features{};
    if (const PictureCause e = ReadFeatures(*reader, head, features); e != PictureCause::none)
        return NoRows(e);
    if (features.width <= 0 || features.height <= 0) return NoRows(PictureCause::badDimensions);
    if (const PictureCause e = CheckPicturePixels(features.width, features.height);
        e != PictureCause::none)
        return NoRows(e);
    if (features.has_animation) return OpenAnimationRows(*reader, head, features);

    std::unique_ptr<SrgbConversion> conversion;
    if (const PictureCause e = ReadProfile({head.data(), head.size()}, conversion);
        e != PictureCause::none)
        return NoRows(e);
    // A lossless picture is decoded at full size: the sampling after it needs its exact pixels.
    const bool lossy = features.format == kLossy;
    const PictureSize size = lossy ? WebpDecodeSize(features.width, features.height, request)
                                   : PictureSize{features.width, features.height};
    auto decode = std::make_unique<IncrementalDecode>();
    if (!WebPInitDecoderConfig(&decode->config)) return NoRows(PictureCause::unsupportedPicture);
    decode->config.output.colorspace = features.has_alpha ? MODE_RGBA : MODE_RGB;
    // A second thread of libwebp's filters and writes out the rows while the first decodes the
    // next ones (for a lossy picture of 512 columns or more); the pixels are the same.
    decode->config.options.use_threads = 1;
    if (size != PictureSize{features.width, features.height}) {
        decode->config.options.use_scaling = 1;
        decode->config.options.scaled_width = size.width;
        decode->config.options.scaled_height = size.height;
    }
    decode->decoder = WebPIDecode(nullptr, 0, &decode->config);
    if (!decode->decoder) return NoRows(PictureCause::outOfMemory);
    auto rows = std::make_unique<WebpRows>(size, std::move(reader), std::move(decode),
                                           std::move(conversion), features.has_alpha != 0, !lossy);
    if (const PictureCause e = rows->Start(head); e != PictureCause::none) return NoRows(e);
    return rows;
}

}  // namespace quorvel
