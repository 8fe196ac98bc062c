#include "codecs/decode_memory.h"

#include <webp/decode.h>

#include <algorithm>
#include <array>
#include <vector>

#include "codecs/picture_decoder.h"
#include "codecs/webp_decoder.h"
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

// Bytes a pixel takes in each whole decode: a WebP's output as libwebp writes it (RGB, or RGBA
// with alpha), a lossless one's ARGB besides and a lossy one's alpha plane, at full size; an
// animation's held RGB picture and two canvases; a JPEG's coefficients, 64 of 2 bytes for each 8
// by 8 block of each component. PNG and GIF, interlaced or not, and turned JPEGs hold rows only.
constexpr std::uint64_t kHeldPixelBytes = 3;
constexpr std::uint64_t kWebpRgbaBytes = 4;
constexpr std::uint64_t kWebpAlphaPlaneBytes = 1;
constexpr std::uint64_t kWebpAnimationPixelBytes = kHeldPixelBytes + 2 * 4;
constexpr std::uint64_t kJpegComponentPixelBytes = 2;
// WebPBitstreamFeatures' format of a lossy picture.
constexpr int kWebpLossy = 1;

// JPEG markers: the frame headers of progressive coding, which libjpeg buffers whole.
constexpr std::array<std::uint8_t, 4> kProgressiveFrames{0xC2, 0xC6, 0xCA, 0xCE};

std::uint32_t Be16(const std::uint8_t* p) { return std::uint32_t{p[0]} << 8 | p[1]; }

struct WholeDecode {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t pixelBytes = 0;  // 0: streamed
};

// The bytes a WebP decode holds: a lossy picture's output at the size the request asks for, a
// lossless one's whole with its file; one whose head does not tell which (its chunks before the
// picture's data go past the head) is taken to be lossless.
std::uint64_t WebpNeed(std::span<const std::uint8_t> head, std::uint64_t fileBytes,
                       const DecodeRequest& request) {
    WebPBitstreamFeatures f{};
    if (WebPGetFeatures(head.data(), head.size(), &f) != VP8_STATUS_OK || f.width <= 0 ||
        f.height <= 0)
        return 0;
    const std::uint64_t w = static_cast<std::uint64_t>(f.width);
    const std::uint64_t h = static_cast<std::uint64_t>(f.height);
    if (w * h > MaxPicturePixels()) return 0;
    // The animation decoder refuses what is over its limit.
    if (f.has_animation)
        return std::min(w * h * kWebpAnimationPixelBytes, 2 * kMaxWholeDecodeBytes);
    const std::uint64_t outputBytes = f.has_alpha ? kWebpRgbaBytes : kHeldPixelBytes;
    if (f.format == kWebpLossy) {
        const PictureSize size = WebpDecodeSize(f.width, f.height, request);
        const std::uint64_t output =
            static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(size.height);
        return output * outputBytes + (f.has_alpha ? w * h * kWebpAlphaPlaneBytes : 0);
    }
    return w * h * (kWebpRgbaBytes + outputBytes) + fileBytes;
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

std::uint64_t EstimateDecodeMemory(const std::filesystem::path& path,
                                   const DecodeRequest& request) {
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
        case PictureFormat::webp:
            // A profile may come before the picture's data: all of the head read is looked at.
            return kDecodeBaseBytes + WebpNeed(read, picture.source->Size(), request);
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
