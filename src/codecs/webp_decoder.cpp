#include "codecs/webp_decoder.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cerrno>
#include <cstring>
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

PictureCause ReadProfile(const WebPData& data, std::unique_ptr<SrgbConversion>& conversion) {
    const std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&data));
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

PictureCause DecodeStill(const WebPData& data, const WebPBitstreamFeatures& features,
                         std::unique_ptr<HeldPicture>& picture) {
    const std::size_t decodedBytes = features.has_alpha ? kRgbaPixelBytes : kRgbPixelBytes;
    auto held = HeldPicture::Create(features.width, features.height, decodedBytes);
    if (!held) return held.failure().picture;
    picture = std::move(held.value());
    const std::span<std::uint8_t> all = picture->All();
    const auto pixels = static_cast<std::size_t>(features.width);
    const int stride = static_cast<int>(pixels * decodedBytes);
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return PictureCause::unsupportedPicture;
    config.output.colorspace = features.has_alpha ? MODE_RGBA : MODE_RGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA = {all.data(), stride, all.size()};
    const VP8StatusCode status = WebPDecode(data.bytes, data.size, &config);
    WebPFreeDecBuffer(&config.output);
    if (status == VP8_STATUS_OUT_OF_MEMORY) return PictureCause::outOfMemory;
    if (status != VP8_STATUS_OK) return DamagedOrOutOfMemory();
    if (features.has_alpha)
        ComposeRow(all.data(), all.data(), pixels * static_cast<std::size_t>(features.height));
    return PictureCause::none;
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

}  // namespace

RowsResult OpenWebpRows(std::unique_ptr<PositionalSource> source) {
    std::vector<std::uint8_t> bytes;
    SourceReader reader(std::move(source));
    if (const PictureCause e = ReadAllBytes(reader, kMaxWholeDecodeBytes, bytes);
        e != PictureCause::none)
        return NoRows(e);
    errno = 0;
    const WebPData data{bytes.data(), bytes.size()};
    WebPBitstreamFeatures features{};
    switch (WebPGetFeatures(data.bytes, data.size, &features)) {
        case VP8_STATUS_OK: break;
        case VP8_STATUS_NOT_ENOUGH_DATA: return NoRows(PictureCause::truncatedPixels);
        case VP8_STATUS_UNSUPPORTED_FEATURE: return NoRows(PictureCause::unsupportedPicture);
        case VP8_STATUS_OUT_OF_MEMORY: return NoRows(PictureCause::outOfMemory);
        default: return NoRows(DamagedOrOutOfMemory());
    }
    if (features.width <= 0 || features.height <= 0) return NoRows(PictureCause::badDimensions);
    if (const PictureCause e = CheckPicturePixels(features.width, features.height);
        e != PictureCause::none)
        return NoRows(e);
    const std::uint64_t area =
        static_cast<std::uint64_t>(features.width) * static_cast<std::uint64_t>(features.height);
    if (features.has_animation && area * kAnimationPixelBytes > kMaxWholeDecodeBytes)
        return NoRows(PictureCause::overDecodeLimit);

    std::unique_ptr<SrgbConversion> conversion;
    if (const PictureCause e = ReadProfile(data, conversion); e != PictureCause::none)
        return NoRows(e);
    std::unique_ptr<HeldPicture> picture;
    const PictureCause e = features.has_animation ? DecodeFirstFrame(data, picture)
                                                  : DecodeStill(data, features, picture);
    if (e != PictureCause::none) return NoRows(e);
    if (conversion)
        for (std::int32_t y = 0; y < picture->Height(); ++y)
            conversion->Convert(picture->Row(y).data(), picture->Row(y).data(),
                                static_cast<std::size_t>(picture->Width()));
    return HeldPictureRows(std::move(picture));
}

}  // namespace quorvel
