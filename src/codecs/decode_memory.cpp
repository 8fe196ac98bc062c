#include "codecs/decode_memory.h"

#include <webp/decode.h>

#include <algorithm>
#include <array>
#include <vector>

#include "codecs/picture_decoder.h"
#include "platform/dib_format.h"
#include "platform/pixel_limit.h"
#include "platform/positional_file.h"

namespace quorvel {

namespace {

// Enough of the start of a file for every header but a JPEG's, whose frame header may come after
// any number of markers.
constexpr std::size_t kHeadBytes = 4096;

// BMP: the file header before the bitmap information.
constexpr std::size_t kBmpInfoOffset = 14;

// Bytes a pixel takes in each whole decode: a WebP's held RGBA and libwebp's own ARGB; an
// animation's held RGB picture and two canvases; a JPEG's coefficients, 64 of 2 bytes for each 8
// by 8 block of each component. PNG and GIF, interlaced or not, and turned JPEGs hold rows only.
constexpr std::uint64_t kHeldPixelBytes = 3;
constexpr std::uint64_t kWebpPixelBytes = 4 + 4;
constexpr std::uint64_t kWebpAnimationPixelBytes = kHeldPixelBytes + 2 * 4;
constexpr std::uint64_t kJpegComponentPixelBytes = 2;

// JPEG markers: the frame headers of progressive coding, which libjpeg buffers whole.
constexpr std::array<std::uint8_t, 4> kProgressiveFrames{0xC2, 0xC6, 0xCA, 0xCE};

std::uint32_t Be16(const std::uint8_t* p) { return std::uint32_t{p[0]} << 8 | p[1]; }

struct WholeDecode {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t pixelBytes = 0;  // 0: streamed
};

WholeDecode WebpNeed(std::span<const std::uint8_t> head) {
    WebPBitstreamFeatures f{};
    if (WebPGetFeatures(head.data(), head.size(), &f) != VP8_STATUS_OK) return {};
    return {static_cast<std::uint64_t>(std::max(f.width, 0)),
            static_cast<std::uint64_t>(std::max(f.height, 0)),
            f.has_animation ? kWebpAnimationPixelBytes : kWebpPixelBytes};
}

WholeDecode BmpNeed(std::span<const std::uint8_t> head) {
    DibFormat format;
    if (head.size() <= kBmpInfoOffset ||
        ParseDibInfo(head.subspan(kBmpInfoOffset), 0, true, format) != PictureCause::none)
        return {};
    // Its rows may be read whole into memory of their own form.
    const std::uint64_t pixels = static_cast<std::uint64_t>(format.width) * format.rows;
    return {static_cast<std::uint64_t>(format.width), static_cast<std::uint64_t>(format.rows),
            pixels == 0 ? 0 : std::max<std::uint64_t>(format.pixelBytes / pixels, 1)};
}

// Walks the markers up to the frame header.
WholeDecode JpegNeed(SourceReader& source) {
    std::array<std::uint8_t, 4> marker{};
    std::vector<std::uint8_t> segment;
    if (source.Read(std::span(marker).first(2)) != 2) return {};
    for (;;) {
        if (source.Read(marker) != marker.size() || marker[0] != 0xFF) return {};
        const std::uint32_t length = Be16(&marker[2]);
        if (length < 2) return {};
        segment.resize(length - 2);
        if (source.Read(segment) != segment.size()) return {};
        const std::uint8_t type = marker[1];
        const bool frame =
            type >= 0xC0 && type <= 0xCF && type != 0xC4 && type != 0xC8 && type != 0xCC;
        if (!frame) continue;
        if (segment.size() < 6) return {};
        const bool progressive = std::find(kProgressiveFrames.begin(), kProgressiveFrames.end(),
                                           type) != kProgressiveFrames.end();
        return {Be16(&segment[3]), Be16(&segment[1]),
                progressive ? kJpegComponentPixelBytes * segment[5] : 0};
    }
}

}  // namespace

std::uint64_t EstimateDecodeMemory(const std::filesystem::path& path) {
    std::error_code ec;
    std::unique_ptr<PositionalFile> file = PositionalFile::Open(path, ec);
    if (!file) return kDecodeBaseBytes;
    SniffedPicture picture = SniffPicture(std::move(file), ec);
    if (!picture.format) return kDecodeBaseBytes;
    const std::span<const std::uint8_t> read = picture.source->Head();
    const std::span<const std::uint8_t> head = read.first(std::min(read.size(), kHeadBytes));
    WholeDecode need;
    switch (picture.format->format) {
        case PictureFormat::png:
        case PictureFormat::gif: break;
        case PictureFormat::webp: need = WebpNeed(head); break;
        case PictureFormat::bmp: need = BmpNeed(head); break;
        case PictureFormat::jpeg: {
            SourceReader reader(std::move(picture.source));
            need = JpegNeed(reader);
            break;
        }
        case PictureFormat::unknown: break;
    }
    if (need.width * need.height > MaxPicturePixels()) return kDecodeBaseBytes;
    return kDecodeBaseBytes + need.width * need.height * need.pixelBytes;
}

}  // namespace quorvel
