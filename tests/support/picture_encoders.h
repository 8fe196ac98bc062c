#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/pixel_colours.h"

// Small encoders for the decoders' tests and fuzz seeds: pictures of known pixels in each format.
namespace quorvel::testing {

// A pixel as the encoders take it: red, green, blue and alpha at the depth of the form.
struct Rgba {
    std::uint16_t red = 0, green = 0, blue = 0, alpha = 0xFFFF;
};

// An opaque 8-bit pixel of a colour.
inline Rgba Opaque(std::uint32_t colour) {
    return {static_cast<std::uint16_t>(colour & 0xFF),
            static_cast<std::uint16_t>(colour >> 8 & 0xFF),
            static_cast<std::uint16_t>(colour >> 16 & 0xFF), 255};
}

// A colour that changes from pixel to pixel in every channel, so that no encoder finds it easy.
inline std::uint32_t Busy(int x, int y) {
    return static_cast<std::uint32_t>((x * 9 + y * 2) & 0xFF) |
           static_cast<std::uint32_t>((x * y + 40) & 0xFF) << 8 |
           static_cast<std::uint32_t>(((x ^ y) * 7) & 0xFF) << 16;
}

// A colour of no pattern at all, so that every encoder's file of it is large.
inline std::uint32_t Noise(int x, int y) {
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ h >> 15;
}

struct JpegForm {
    int quality = 90;
    bool progressive = false;
    bool grey = false;
    bool cmyk = false;        // colour gives C, M, Y in its three bytes and K in the fourth
    bool fullChroma = false;  // 4:4:4 instead of 4:2:0
    int exifOrientation = 0;  // 0: no EXIF block
    bool bigEndianExif = false;
    std::vector<std::uint8_t> icc{};
    // When set, progressive in two scans per component, DC then all AC coefficients at full
    // precision, and the last AC scan given this many times in all (as libjpeg accepts it).
    int acScans = 0;
};
std::vector<std::uint8_t> EncodeJpeg(int width, int height, const Colour& colour,
                                     const JpegForm& form = {});

// A PNG file written directly: colour type and bit depth as PNG numbers them, samples given at
// that depth (grey in red; palette index in red for type 3), Adam7 when interlaced.
struct PngForm {
    int colourType = 2;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::uint32_t> palette{};  // 0xRRGGBB
    std::vector<std::uint8_t> paletteAlpha{};
    std::vector<std::uint8_t> icc{};
    bool srgbChunk = false;
    // Chunks written as they are before the pixel data: a type and its data.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> chunks{};
};
std::vector<std::uint8_t> EncodePng(int width, int height,
                                    const std::function<Rgba(int x, int y)>& pixel,
                                    const PngForm& form = {});
// The zlib stream of raw, as PNG chunks hold it.
std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& raw);

// A PNG of the header alone (no pixel data), for the limits.
std::vector<std::uint8_t> PngHeaderOnly(std::uint32_t width, std::uint32_t height, bool interlaced);

struct GifForm {
    int screenWidth = 0, screenHeight = 0;  // 0: the frame's extent
    int left = 0, top = 0;
    bool interlaced = false;
    int transparent = -1;
    std::vector<std::uint32_t> palette{0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    int frames = 1;  // later frames are drawn as index 1 everywhere
};
std::vector<std::uint8_t> EncodeGif(int width, int height,
                                    const std::function<std::uint8_t(int x, int y)>& index,
                                    const GifForm& form = {});

// Lossless unless lossy is set, so that the pixels are known exactly; lossy at a quality, with an
// alpha chunk when any pixel is not opaque. With an ICC profile chunk when icc is given.
struct WebpForm {
    bool lossy = false;
    int quality = 90;
    std::vector<std::uint8_t> icc{};
};
std::vector<std::uint8_t> EncodeWebp(int width, int height,
                                     const std::function<Rgba(int x, int y)>& pixel,
                                     const WebpForm& form = {});

// An RGB profile with wide primaries (ProPhoto's) and a gamma of 2.2, and sRGB's own.
std::vector<std::uint8_t> WideGamutProfile();
std::vector<std::uint8_t> SrgbProfile();
// sRGB's primaries and white with a plain gamma curve in place of sRGB's.
std::vector<std::uint8_t> SrgbPrimariesProfile(double gamma);
// A printer's CMYK profile of a made-up press: lightness from cyan and black, hue from the inks.
std::vector<std::uint8_t> CmykProfile();

}  // namespace quorvel::testing
