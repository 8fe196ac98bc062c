#include <gtest/gtest.h>

#include <lcms2.h>
#include <webp/decode.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "codecs/bounded_inflate.h"
#include "codecs/colour_profile.h"
#include "codecs/decode_memory.h"
#include "codecs/exif_orientation.h"
#include "codecs/jpeg_decoder.h"
#include "codecs/picture_decoder.h"
#include "codecs/picture_source.h"
#include "codecs/webp_decoder.h"
#include "platform/pixel_limit.h"
#include "support/counting_source.h"
#include "support/decoded_picture.h"
#include "support/decoder_value.h"
#include "support/picture_encoders.h"
#include "support/scoped_pixel_limit.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using testing::Rgba;

using Decoded = testing::DecodedPicture;

Decoded Decode(const std::vector<std::uint8_t>& file, DecodeRequest request = {}) {
    return testing::DecodeInRows(file, request);
}

using testing::Busy;
TEST(PictureFormat, IsToldByContentAlone) {
    const struct {
        std::vector<std::uint8_t> head;
        PictureFormat format;
    } cases[] = {
        {{'B', 'M', 0, 0}, PictureFormat::bmp},
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, PictureFormat::png},
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A}, PictureFormat::unknown},
        {{0xFF, 0xD8, 0xFF, 0xE0}, PictureFormat::jpeg},
        {{'G', 'I', 'F', '8', '9', 'a'}, PictureFormat::gif},
        {{'G', 'I', 'F', '8', '7', 'a'}, PictureFormat::gif},
        {{'G', 'I', 'F', '8', '8', 'a'}, PictureFormat::unknown},
        {{'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'E', 'B', 'P'}, PictureFormat::webp},
        {{'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'A', 'V', 'E'}, PictureFormat::unknown},
        {{}, PictureFormat::unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(SniffPictureFormat(c.head), c.format);
}

TEST(JpegScale, IsTheSmallestStillTwiceTheFittedSize) {
    const DecodeRequest box{320, 200};
    const struct {
        std::int64_t width, height;
        int denominator;
    } cases[] = {
        {6000, 4000, 8},                  // fitted 300 by 200; 1/8 gives 750 by 500
        {5120, 3200, 8},                  // exactly 640 by 400 at 1/8
        {5112, 3200, 8},                  // fitted 319.5 by 200; 639 by 400 at 1/8 is just enough
        {5112, 3190, 4},                  // fitted 320 by 199.7; 639 wide at 1/8
        {1200, 800, 2},  {1200, 799, 1},  // fitted 300.4 by 200; 600 wide at 1/2
        {640, 400, 1},   {100, 100, 1},  {4000, 6000, 8},  // fitted 133.3 by 200
        {2400, 3192, 4},                                   // fitted 150.4 by 200; 399 high at 1/8
        {12800, 400, 8},  // width decides: fitted 320 by 10; 1/8 gives 1600 by 50
        {5112, 100, 4},   // fitted 320 by 6.3; 639 wide at 1/8, though 13 high is enough
        {100, 3192, 4},   // fitted 6.3 by 200; 399 high at 1/8, though 13 wide is enough
    };
    for (const auto& c : cases)
        EXPECT_EQ(JpegScaleDenominator(c.width, c.height, box), c.denominator)
            << c.width << "x" << c.height;
    EXPECT_EQ(JpegScaleDenominator(6000, 4000, {}), 1);
}

// Covering the box, the other side decides.
TEST(JpegScale, CoveringTheBoxKeepsTwiceTheCoveringSize) {
    const DecodeRequest cover{320, 200, BoxFit::cover};
    const struct {
        std::int64_t width, height;
        int inside, covering;
    } cases[] = {
        {4800, 3200, 8, 4},  // covering 320 by 213.3: 600 wide at 1/8 is short of 640
        {6000, 4000, 8, 8},  // covering 320 by 213.3: 750 by 500 at 1/8
        {5120, 3200, 8, 8},  // the box's own shape
        {12800, 400, 8, 1},  // covering 6400 by 200: no reduction keeps 400 rows
        {400, 12800, 8, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JpegScaleDenominator(c.width, c.height, {320, 200}), c.inside)
            << c.width << "x" << c.height;
        EXPECT_EQ(JpegScaleDenominator(c.width, c.height, cover), c.covering)
            << c.width << "x" << c.height;
    }
}

// The scale is chosen for the picture as shown, not as stored.
TEST(JpegScale, IsChosenOnTheTurnedPicture) {
    // Stored 800 by 600, shown 600 by 800: 1/2 keeps twice the fitted 150 by 200 only turned.
    for (const int orientation : {1, 6}) {
        const Decoded d = Decode(
            testing::EncodeJpeg(800, 600, Busy, {.exifOrientation = orientation}), {320, 200});
        ASSERT_EQ(d.error, PictureCause::none) << PictureCauseText(d.error);
        EXPECT_EQ(d.width, orientation == 6 ? 300 : 800) << orientation;
        EXPECT_EQ(d.height, orientation == 6 ? 400 : 600) << orientation;
    }
}

// Samples at each depth and form, with alpha composed over black and 16 bits rounded.
TEST(PngDecoder, ReducesEveryFormToEightBitRgbOverBlack) {
    const struct {
        const char* name;
        testing::PngForm form;
        Rgba sample;
        std::array<int, 3> expected;
    } cases[] = {
        {"rgb8", {.colourType = 2, .bitDepth = 8}, {10, 20, 30}, {10, 20, 30}},
        {"rgba8 half", {.colourType = 6, .bitDepth = 8}, {200, 100, 255, 128}, {100, 50, 128}},
        {"rgba8 clear", {.colourType = 6, .bitDepth = 8}, {200, 100, 255, 0}, {0, 0, 0}},
        {"rgb16 rounds",
         {.colourType = 2, .bitDepth = 16},
         {0x807F, 0x7F80, 0xFFFF},
         {128, 127, 255}},
        {"rgba16 half",
         {.colourType = 6, .bitDepth = 16},
         {0xFFFF, 0x8000, 0, 0x8000},
         {128, 64, 0}},
        {"grey1", {.colourType = 0, .bitDepth = 1}, {1}, {255, 255, 255}},
        {"grey alpha 8", {.colourType = 4, .bitDepth = 8}, {90, 0, 0, 85}, {30, 30, 30}},
        {"palette with alpha",
         {.colourType = 3,
          .bitDepth = 4,
          .palette = {0x102030, 0xC86432},
          .paletteAlpha = {255, 51}},
         {1},
         {40, 20, 10}},
    };
    for (const auto& c : cases) {
        const Decoded d = Decode(testing::EncodePng(
            3, 2, [&](int, int) { return c.sample; }, c.form));
        ASSERT_EQ(d.error, PictureCause::none) << c.name << ": " << PictureCauseText(d.error);
        ASSERT_EQ(d.width, 3) << c.name;
        EXPECT_EQ(d.At(2, 1), c.expected) << c.name;
    }
}

TEST(PngDecoder, InterlacedPictureGivesTheSamePixels) {
    const auto pixel = [](int x, int y) { return testing::Opaque(Busy(x, y)); };
    const Decoded plain = Decode(testing::EncodePng(37, 21, pixel));
    const Decoded interlaced = Decode(testing::EncodePng(37, 21, pixel, {.interlaced = true}));
    ASSERT_EQ(interlaced.error, PictureCause::none) << PictureCauseText(interlaced.error);
    EXPECT_EQ(interlaced.rgb, plain.rgb);
    EXPECT_EQ(interlaced.At(36, 20),
              (std::array<int, 3>{pixel(36, 20).red, pixel(36, 20).green, pixel(36, 20).blue}));
}

// Applies the profile with Little CMS as an independent reference: to 8-bit RGB, or to Adobe's
// inverted CMYK.
template <std::size_t N>
std::array<int, 3> ToSrgb(const std::vector<std::uint8_t>& icc, std::array<std::uint8_t, N> in) {
    static_assert(N == 3 || N == 4);
    cmsHPROFILE from = cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
    cmsHPROFILE to = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(from, N == 3 ? TYPE_RGB_8 : TYPE_CMYK_8_REV, to,
                                         TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    std::array<std::uint8_t, 3> out{};
    cmsDoTransform(t, in.data(), out.data(), 1);
    cmsDeleteTransform(t);
    cmsCloseProfile(from);
    cmsCloseProfile(to);
    return {out[0], out[1], out[2]};
}

TEST(ColourProfiles, WideGamutIsConvertedAndSrgbLeftAlone) {
    const auto wide = testing::WideGamutProfile();
    const Rgba sample{180, 90, 40};
    const auto png = [&](testing::PngForm form) {
        return Decode(testing::EncodePng(
            2, 2, [&](int, int) { return sample; }, form));
    };
    const std::array<int, 3> converted = ToSrgb<3>(wide, {180, 90, 40});
    ASSERT_NE(converted, (std::array<int, 3>{180, 90, 40}));
    EXPECT_EQ(png({.icc = wide}).At(1, 1), converted);
    EXPECT_EQ(png({.icc = testing::SrgbProfile()}).At(1, 1), (std::array<int, 3>{180, 90, 40}));
    EXPECT_EQ(png({.icc = wide, .srgbChunk = true}).At(1, 1), (std::array<int, 3>{180, 90, 40}));
    EXPECT_EQ(png({.icc = {1, 2, 3, 4, 5, 6, 7, 8}}).error, PictureCause::badColorProfile);

    const Decoded webp =
        Decode(testing::EncodeWebp(2, 2, [&](int, int) { return sample; }, {.icc = wide}));
    ASSERT_EQ(webp.error, PictureCause::none) << PictureCauseText(webp.error);
    EXPECT_EQ(webp.At(1, 1), converted);

    // A flat JPEG holds its colour closely enough to show the conversion.
    const auto flat = [](int, int) { return 180u | 90u << 8 | 40u << 16; };
    const Decoded plain = Decode(testing::EncodeJpeg(16, 16, flat, {.quality = 100}));
    const Decoded wideJpeg =
        Decode(testing::EncodeJpeg(16, 16, flat, {.quality = 100, .icc = wide}));
    ASSERT_EQ(wideJpeg.error, PictureCause::none) << PictureCauseText(wideJpeg.error);
    const auto p = plain.At(8, 8);
    EXPECT_EQ(wideJpeg.At(8, 8),
              ToSrgb<3>(wide, {static_cast<std::uint8_t>(p[0]), static_cast<std::uint8_t>(p[1]),
                               static_cast<std::uint8_t>(p[2])}));

    // So is a lossy WebP decoded scaled: its profile comes before the data fed to the decoder.
    const auto lossy = [&](std::vector<std::uint8_t> icc) {
        return Decode(testing::EncodeWebp(64, 40, [&](int, int) { return sample; },
                                          {.lossy = true, .quality = 100, .icc = std::move(icc)}),
                      {16, 10});
    };
    const Decoded plainWebp = lossy({});
    const Decoded wideWebp = lossy(wide);
    ASSERT_EQ(wideWebp.error, PictureCause::none) << PictureCauseText(wideWebp.error);
    ASSERT_EQ(wideWebp.width, 32);
    const auto q = plainWebp.At(16, 10);
    EXPECT_EQ(wideWebp.At(16, 10),
              ToSrgb<3>(wide, {static_cast<std::uint8_t>(q[0]), static_cast<std::uint8_t>(q[1]),
                               static_cast<std::uint8_t>(q[2])}));
}

// sRGB's primaries alone do not make a profile sRGB: its curves must be sRGB's too, near enough
// to lie within the rounding of a stored tag and no further.
TEST(ColourProfiles, SrgbPrimariesWithAnotherCurveAreConverted) {
    const std::array<std::uint8_t, 3> sample{40, 90, 200};
    for (const double gamma : {1.8, 2.2}) {
        const auto icc = testing::SrgbPrimariesProfile(gamma);
        const std::array<int, 3> converted = ToSrgb(icc, sample);
        ASSERT_NE(converted, (std::array<int, 3>{40, 90, 200})) << gamma;
        const auto pixel = [&](int, int) { return Rgba{sample[0], sample[1], sample[2]}; };
        const Decoded d = Decode(testing::EncodePng(1, 1, pixel, {.icc = icc}));
        ASSERT_EQ(d.error, PictureCause::none) << PictureCauseText(d.error);
        EXPECT_EQ(d.At(0, 0), converted) << gamma;
    }
}

// Each orientation turns the stored picture as the camera meant: compare with the stored pixels.
TEST(JpegDecoder, ExifOrientationTurnsThePicture) {
    const int w = 24, h = 16;
    const testing::JpegForm plainForm{.quality = 100, .fullChroma = true};
    const Decoded stored = Decode(testing::EncodeJpeg(w, h, Busy, plainForm));
    ASSERT_EQ(stored.error, PictureCause::none);
    for (int o = 1; o <= 8; ++o) {
        for (bool bigEndian : {false, true}) {
            testing::JpegForm form = plainForm;
            form.exifOrientation = o;
            form.bigEndianExif = bigEndian;
            const Decoded turned = Decode(testing::EncodeJpeg(w, h, Busy, form));
            ASSERT_EQ(turned.error, PictureCause::none) << o;
            const bool swap = o >= 5;
            ASSERT_EQ(turned.width, swap ? h : w) << o;
            // Where the stored corners (0,0) and (w-1,0) are shown.
            const struct {
                int x, y;
            } origin[] = {{},     {0, 0},     {w - 1, 0},     {w - 1, h - 1}, {0, h - 1},
                          {0, 0}, {h - 1, 0}, {h - 1, w - 1}, {0, w - 1}};
            const struct {
                int x, y;
            } right[] = {{},         {w - 1, 0},     {0, 0},     {0, h - 1}, {w - 1, h - 1},
                         {0, w - 1}, {h - 1, w - 1}, {h - 1, 0}, {0, 0}};
            EXPECT_EQ(turned.At(origin[o].x, origin[o].y), stored.At(0, 0)) << o;
            EXPECT_EQ(turned.At(right[o].x, right[o].y), stored.At(w - 1, 0)) << o;
        }
    }
}

// CMYK as Adobe stores it (inverted): each ink times black, with no profile.
TEST(JpegDecoder, InvertedCmykIsInkTimesBlack) {
    const auto ink = [](int, int) { return 255u | 128u << 8 | 0u << 16 | 200u << 24; };
    const Decoded d = Decode(testing::EncodeJpeg(16, 16, ink, {.quality = 100, .cmyk = true}));
    ASSERT_EQ(d.error, PictureCause::none) << PictureCauseText(d.error);
    const auto p = d.At(8, 8);
    EXPECT_NEAR(p[0], 200, 1);
    EXPECT_NEAR(p[1], 100, 1);
    EXPECT_NEAR(p[2], 0, 1);
}

// With a CMYK profile the stored (inverted) inks go through the profile, not ink times black.
TEST(JpegDecoder, InvertedCmykGoesThroughItsProfile) {
    const std::array<std::uint8_t, 4> stored{255, 128, 0, 200};
    const auto ink = [&](int, int) {
        return std::uint32_t{stored[0]} | std::uint32_t{stored[1]} << 8 |
               std::uint32_t{stored[2]} << 16 | std::uint32_t{stored[3]} << 24;
    };
    const auto icc = testing::CmykProfile();
    const std::array<int, 3> converted = ToSrgb(icc, stored);
    const std::array<int, 3> inkTimesBlack{200, 100, 0};
    for (int c = 0; c < 3; ++c) ASSERT_GT(std::abs(converted[c] - inkTimesBlack[c]), 2) << c;
    const Decoded d =
        Decode(testing::EncodeJpeg(16, 16, ink, {.quality = 100, .cmyk = true, .icc = icc}));
    ASSERT_EQ(d.error, PictureCause::none) << PictureCauseText(d.error);
    const auto p = d.At(8, 8);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], converted[c], 1) << c;
}

TEST(ExifOrientation, MalformedBlocksLeaveThePictureAsStored) {
    std::vector<std::uint8_t> good{'E', 'x', 'i',  'f',  0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                                   1,   0,   0x12, 0x01, 3, 0, 1,   0,   0,  0, 6, 0, 0, 0};
    EXPECT_EQ(ReadExifOrientation(good), Orientation::quarterClockwise);
    auto cut = good;
    cut.resize(cut.size() - 5);
    auto badValue = good;
    badValue[24] = 9;
    auto badType = good;
    badType[18] = 4;
    auto farDirectory = good;
    farDirectory[10] = 0xF0;
    auto badOrder = good;
    badOrder[6] = 'X';
    for (const auto& block : {cut, badValue, badType, farDirectory, badOrder})
        EXPECT_EQ(ReadExifOrientation(block), Orientation::normal);
}

TEST(GifDecoder, FirstFrameOnItsScreenWithTransparencyBlack) {
    const auto index = [](int x, int y) { return static_cast<std::uint8_t>((x + y) % 4); };
    for (bool interlaced : {false, true}) {
        const testing::GifForm form{.screenWidth = 12,
                                    .screenHeight = 15,
                                    .left = 2,
                                    .top = 3,
                                    .interlaced = interlaced,
                                    .transparent = 3,
                                    .frames = 2};
        const Decoded d = Decode(testing::EncodeGif(9, 11, index, form));
        ASSERT_EQ(d.error, PictureCause::none) << PictureCauseText(d.error);
        ASSERT_EQ(d.width, 12);
        ASSERT_EQ(d.height, 15);
        EXPECT_EQ(d.At(1, 5), (std::array<int, 3>{0, 0, 0}));             // left of the frame
        EXPECT_EQ(d.At(2 + 1, 3), (std::array<int, 3>{255, 0, 0}));       // index 1
        EXPECT_EQ(d.At(2 + 2, 3 + 10), (std::array<int, 3>{0, 0, 0}));    // index 0
        EXPECT_EQ(d.At(2 + 1, 3 + 1), (std::array<int, 3>{0, 255, 0}));   // index 2
        EXPECT_EQ(d.At(2 + 8, 3 + 10), (std::array<int, 3>{0, 255, 0}));  // index 2
        EXPECT_EQ(d.At(2 + 3, 3), (std::array<int, 3>{0, 0, 0}));         // transparent index 3
    }
}

TEST(WebpDecoder, AlphaIsComposedOverBlack) {
    const Decoded d = Decode(testing::EncodeWebp(5, 4, [](int x, int) {
        return Rgba{200, 100, 50, static_cast<std::uint16_t>(x == 0 ? 255 : 51)};
    }));
    ASSERT_EQ(d.error, PictureCause::none) << PictureCauseText(d.error);
    EXPECT_EQ(d.At(0, 3), (std::array<int, 3>{200, 100, 50}));
    EXPECT_EQ(d.At(4, 3), (std::array<int, 3>{40, 20, 10}));
}

TEST(WebpScale, IsTheSmallestStillTwiceTheFittedSize) {
    const DecodeRequest inside{320, 200}, cover{320, 200, BoxFit::cover};
    const struct {
        std::int32_t width, height;
        PictureSize inside, cover;
    } cases[] = {
        {6000, 4000, {600, 400}, {640, 427}},  // fitted 300 by 200, covering 320 by 213.3
        {5120, 3200, {640, 400}, {640, 400}},  // the box's own shape
        {641, 401, {640, 400}, {640, 401}},    // just larger: 400.4 rows covering, rounded up
        {640, 401, {639, 400}, {640, 401}},    // 640 columns cover the box already
        {640, 400, {640, 400}, {640, 400}},    // exactly twice the box
        {100, 100, {100, 100}, {100, 100}},
        {16383, 16, {640, 1}, {16383, 16}},  // very wide: 640 columns inside, 400 rows needed
        {16, 16383, {1, 400}, {16, 16383}},
        {16383, 16383, {400, 400}, {640, 640}},
        {16383, 1000, {640, 40}, {6554, 400}},  // covering 6553.2 by 200
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WebpDecodeSize(c.width, c.height, inside), c.inside)
            << c.width << "x" << c.height;
        EXPECT_EQ(WebpDecodeSize(c.width, c.height, cover), c.cover)
            << c.width << "x" << c.height << " covering";
    }
    EXPECT_EQ(WebpDecodeSize(6000, 4000, {}), (PictureSize{6000, 4000}));
}

// A smooth picture whose colour tells where each pixel lies in it.
Rgba Where(int x, int y, int width, int height) {
    return {static_cast<std::uint16_t>(x * 255 / (width - 1)),
            static_cast<std::uint16_t>(y * 255 / (height - 1)), 128};
}

// A lossy picture larger than twice the box is decoded at the size chosen for it, in either fit,
// each pixel the colour of where it lies in the picture; a lossless one at full size.
TEST(WebpDecoder, LossyLargerThanTwiceTheBoxIsDecodedScaled) {
    const DecodeRequest inside{16, 10}, cover{16, 10, BoxFit::cover};
    const struct {
        int width, height;
        bool lossy, alpha;
        DecodeRequest request;
        PictureSize decoded;
    } cases[] = {
        {100, 60, true, false, inside, {32, 20}},   {100, 60, true, false, cover, {34, 20}},
        {40, 200, true, false, inside, {4, 20}},    {40, 200, true, false, cover, {32, 160}},
        {33, 20, true, false, inside, {32, 20}},    {33, 20, true, false, cover, {33, 20}},
        {32, 20, true, false, inside, {32, 20}},    {100, 60, true, true, inside, {32, 20}},
        {100, 60, false, false, inside, {100, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << (c.lossy ? " lossy" : "")
                                          << (c.alpha ? " alpha" : "")
                                          << (c.request.fit == BoxFit::cover ? " covering" : ""));
        const auto pixel = [&](int x, int y) {
            Rgba p = Where(x, y, c.width, c.height);
            if (c.alpha) p.alpha = 51;
            return p;
        };
        const Decoded d =
            Decode(testing::EncodeWebp(c.width, c.height, pixel, {.lossy = c.lossy, .quality = 95}),
                   c.request);
        ASSERT_EQ(d.error, PictureCause::none) << PictureCauseText(d.error);
        ASSERT_EQ((PictureSize{d.width, d.height}), c.decoded);
        for (const auto& [x, y] :
             {std::pair{0, 0}, {d.width / 2, d.height / 3}, {d.width - 1, d.height - 1}}) {
            // The middle of the pixel in the picture's own coordinates.
            const Rgba p = pixel((2 * x + 1) * c.width / (2 * d.width),
                                 (2 * y + 1) * c.height / (2 * d.height));
            const int a = c.alpha ? 51 : 255;
            const auto over = [&](int v) { return (v * a + 127) / 255; };
            const auto got = d.At(x, y);
            const int tolerance = c.lossy ? 10 : 0;
            EXPECT_NEAR(got[0], over(p.red), tolerance) << x << "," << y;
            EXPECT_NEAR(got[1], over(p.green), tolerance) << x << "," << y;
            EXPECT_NEAR(got[2], over(p.blue), tolerance) << x << "," << y;
        }
    }
}

// A picture not larger than twice the box is the one libwebp decodes whole, alpha composed over
// black, byte for byte; so is one fed to the decoder in several pieces.
TEST(WebpDecoder, PictureNotLargerThanTwiceTheBoxIsLibwebpsWholeDecode) {
    const auto busy = [](int x, int y) {
        Rgba p = testing::Opaque(Busy(x, y));
        if (y % 3 == 0) p.alpha = static_cast<std::uint16_t>(x * 7 & 0xFF);
        return p;
    };
    const auto opaque = [](int x, int y) { return testing::Opaque(Busy(x, y)); };
    const auto noise = [](int x, int y) { return testing::Opaque(testing::Noise(x, y)); };
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
    } cases[] = {
        {"lossy", testing::EncodeWebp(40, 30, opaque, {.lossy = true})},
        {"lossy with alpha", testing::EncodeWebp(40, 30, busy, {.lossy = true})},
        {"lossless with alpha", testing::EncodeWebp(40, 30, busy)},
        {"lossy in pieces", testing::EncodeWebp(600, 400, noise, {.lossy = true})},
        {"lossless in pieces", testing::EncodeWebp(200, 200, noise)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int width = 0, height = 0;
        std::uint8_t* rgba = WebPDecodeRGBA(c.file.data(), c.file.size(), &width, &height);
        ASSERT_NE(rgba, nullptr);
        std::vector<std::uint8_t> expected;
        for (int i = 0; i < width * height; ++i)
            for (int k = 0; k < 3; ++k)
                expected.push_back(
                    static_cast<std::uint8_t>((rgba[4 * i + k] * rgba[4 * i + 3] + 127) / 255));
        WebPFree(rgba);
        const Decoded d = Decode(c.file, {320, 200});
        ASSERT_EQ(d.error, PictureCause::none) << PictureCauseText(d.error);
        EXPECT_EQ(d.width, width);
        EXPECT_EQ(d.rgb, expected);
    }
}

// The decoder is given the file as far as the rows read need, never the rest of it.
TEST(WebpDecoder, ReadsTheFileOnlyAsFarAsTheRowsNeed) {
    const auto file = testing::EncodeWebp(
        600, 400, [](int x, int y) { return testing::Opaque(testing::Noise(x, y)); },
        {.lossy = true});
    ASSERT_GT(file.size(), 2 * HeadedSource::kHeadBytes);
    auto source = std::make_unique<testing::CountingSource>(file);
    const auto reads = source->Reads();
    PictureCause error = PictureCause::none;
    auto rows = testing::DecoderValue(OpenPictureRows(std::move(source), {}), &error);
    ASSERT_TRUE(rows) << PictureCauseText(error);
    std::vector<std::uint8_t> row(600 * 3);
    ASSERT_EQ(rows->ReadRow(row), PictureCause::none);
    EXPECT_EQ(reads->back(), 0);
    ASSERT_EQ(rows->SkipRows(rows->Height() - 2), PictureCause::none);
    ASSERT_EQ(rows->ReadRow(row), PictureCause::none);
    EXPECT_LE(*std::max_element(reads->begin(), reads->end()), 1);
}

// Cut files and damaged data are refused by name, in every format, never read past their end.
TEST(PictureDecoders, BrokenFilesGiveTheirNamedErrors) {
    const auto rgb = [](int x, int y) { return testing::Opaque(Busy(x, y)); };
    const auto png = testing::EncodePng(64, 64, rgb);
    const auto jpeg = testing::EncodeJpeg(64, 64, Busy);
    const auto progressive = testing::EncodeJpeg(64, 64, Busy, {.progressive = true});
    const auto gif = testing::EncodeGif(
        64, 64, [](int x, int y) { return static_cast<std::uint8_t>((x * y) % 4); });
    const auto webp = testing::EncodeWebp(64, 64, rgb);
    // Scaled for the box, and fed to the decoder in pieces.
    const auto lossy = testing::EncodeWebp(64, 64, rgb, {.lossy = true});
    const auto noise = [](int x, int y) { return testing::Opaque(testing::Noise(x, y)); };
    const auto largeLossy = testing::EncodeWebp(600, 400, noise, {.lossy = true});
    const auto largeLossless = testing::EncodeWebp(200, 200, noise);
    const auto cut = [](std::vector<std::uint8_t> file, std::size_t keep) {
        file.resize(keep);
        return file;
    };
    const auto damage = [](std::vector<std::uint8_t> file, std::size_t from) {
        for (std::size_t i = from; i < file.size() - 4; ++i)
            file[i] = static_cast<std::uint8_t>(i * 37);
        return file;
    };
    // A progressive picture whose header claims 8000 by 8000 is buffered whole by libjpeg, within
    // what the machine can hold; its data is that of 64 by 64.
    auto hugeProgressive = progressive;
    for (std::size_t i = 0; i + 8 < hugeProgressive.size(); ++i) {
        if (hugeProgressive[i] == 0xFF && hugeProgressive[i + 1] == 0xC2) {
            for (std::size_t k : {i + 5, i + 7}) {
                hugeProgressive[k] = 0x1F;
                hugeProgressive[k + 1] = 0x40;
            }
            break;
        }
    }
    // The marker of the lossless process over a baseline picture.
    auto lossless = jpeg;
    for (std::size_t i = 0; i + 1 < lossless.size(); ++i)
        if (lossless[i] == 0xFF && lossless[i + 1] == 0xC0) {
            lossless[i + 1] = 0xC3;
            break;
        }
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        PictureCause error;
    } cases[] = {
        {"png cut in its pixels", cut(png, png.size() / 2), PictureCause::truncatedPixels},
        {"png cut in its header", cut(png, 20), PictureCause::truncatedPixels},
        {"png damaged pixels", damage(png, 60), PictureCause::corruptData},
        {"png interlaced cut in its pixels",
         cut(testing::EncodePng(64, 64, rgb, {.interlaced = true}), png.size() / 2),
         PictureCause::truncatedPixels},
        {"png too wide", testing::PngHeaderOnly(70000, 1, false), PictureCause::tooLarge},
        {"jpeg cut in its pixels", cut(jpeg, jpeg.size() / 2), PictureCause::truncatedPixels},
        {"jpeg cut in its header", cut(jpeg, 100), PictureCause::truncatedPixels},
        {"jpeg progressive cut", cut(progressive, progressive.size() / 2),
         PictureCause::truncatedPixels},
        {"jpeg damaged pixels", damage(jpeg, jpeg.size() / 2), PictureCause::corruptData},
        {"jpeg progressive of 8000 by 8000 over less data", hugeProgressive,
         PictureCause::corruptData},
        {"gif cut in its pixels", cut(gif, gif.size() / 2), PictureCause::truncatedPixels},
        {"gif without a frame", cut(gif, 13 + 12), PictureCause::truncatedPixels},
        {"webp cut", cut(webp, webp.size() / 2), PictureCause::corruptData},
        {"webp damaged", damage(webp, 20), PictureCause::corruptData},
        {"webp cut in its header", cut(webp, 24), PictureCause::truncatedPixels},
        {"lossy webp cut", cut(lossy, lossy.size() / 2), PictureCause::corruptData},
        {"lossy webp cut in its header", cut(lossy, 25), PictureCause::truncatedPixels},
        {"lossy webp damaged", damage(lossy, 40), PictureCause::corruptData},
        {"large lossy webp cut", cut(largeLossy, largeLossy.size() * 3 / 4),
         PictureCause::corruptData},
        {"large lossless webp cut", cut(largeLossless, largeLossless.size() * 3 / 4),
         PictureCause::corruptData},
        {"text", std::vector<std::uint8_t>(100, 'x'), PictureCause::notBmp},
        {"png cut in its signature", cut(png, 7), PictureCause::truncatedSignature},
        {"jpeg cut in its signature", cut(jpeg, 1), PictureCause::truncatedSignature},
        {"gif cut in its signature", cut(gif, 5), PictureCause::truncatedSignature},
        {"webp cut in its signature", cut(webp, 10), PictureCause::truncatedSignature},
        {"short text", std::vector<std::uint8_t>(5, 'x'), PictureCause::notBmp},
        {"lossless jpeg", lossless, PictureCause::unsupportedJpegProcess},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(c.file, {320, 200}).error, c.error)
            << c.name << ": " << PictureCauseText(Decode(c.file, {320, 200}).error);
    }
}

// The JPEG with its frame header's size replaced.
std::vector<std::uint8_t> WithJpegSize(std::vector<std::uint8_t> jpeg, std::uint16_t width,
                                       std::uint16_t height) {
    for (std::size_t i = 0; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] != 0xFF || (jpeg[i + 1] & 0xF0) != 0xC0 || jpeg[i + 1] == 0xC4 ||
            jpeg[i + 1] == 0xCC)
            continue;
        jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
        jpeg[i + 6] = static_cast<std::uint8_t>(height);
        jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
        jpeg[i + 8] = static_cast<std::uint8_t>(width);
        break;
    }
    return jpeg;
}

// The lossless WebP with its header's size replaced: 14 bits each of width and height less one,
// after the signature byte that follows the RIFF and VP8L chunk headers.
std::vector<std::uint8_t> WithWebpSize(std::vector<std::uint8_t> webp, std::uint32_t width,
                                       std::uint32_t height) {
    constexpr std::size_t kSizeBits = 21;
    constexpr std::uint32_t kSizeMask = (1u << 28) - 1;
    std::uint32_t bits = 0;
    for (int k = 3; k >= 0; --k) bits = bits << 8 | webp[kSizeBits + static_cast<std::size_t>(k)];
    bits = (bits & ~kSizeMask) | (width - 1) | (height - 1) << 14;
    for (std::size_t k = 0; k < 4; ++k)
        webp[kSizeBits + k] = static_cast<std::uint8_t>(bits >> 8 * k);
    return webp;
}

// Headers that claim more pixels than the limit (256 megapixels) are refused before any pixel
// work, however few bytes they come in.
TEST(PixelLimit, HeadersOverTheDefaultAreRefusedUnread) {
    const auto rgb = [](int x, int y) { return testing::Opaque(Busy(x, y)); };
    const auto one = [](int, int) { return std::uint8_t{1}; };
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        const char* text;
    } cases[] = {
        {"png of 65536 by 65536", testing::PngHeaderOnly(65536, 65536, false),
         "picture too large: 4295 megapixels, the limit is 256"},
        {"jpeg of 65500 by 65500", WithJpegSize(testing::EncodeJpeg(16, 16, Busy), 65500, 65500),
         "picture too large: 4290 megapixels, the limit is 256"},
        {"gif frame of 1 by 1 on a screen of 65535 by 65535",
         testing::EncodeGif(1, 1, one, {.screenWidth = 65535, .screenHeight = 65535}),
         "picture too large: 4295 megapixels, the limit is 256"},
        {"webp of 16384 by 16384", WithWebpSize(testing::EncodeWebp(16, 16, rgb), 16384, 16384),
         "picture too large: 268 megapixels, the limit is 256"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(c.file).error, PictureCause::tooManyPixels) << c.name;
        EXPECT_EQ(PixelLimitText(), c.text) << c.name;
    }
}

// Every format holds to a limit of its own: a picture of exactly that many pixels decodes, one
// of a row more does not.
TEST(PixelLimit, HoldsForEveryFormat) {
    const testing::ScopedPixelLimit limit(64 * 48);
    const auto rgb = [](int x, int y) { return testing::Opaque(Busy(x, y)); };
    const auto index = [](int x, int y) { return static_cast<std::uint8_t>((x + y) % 4); };
    const struct {
        const char* name;
        std::function<std::vector<std::uint8_t>(int height)> encode;
    } formats[] = {
        {"png", [&](int h) { return testing::EncodePng(64, h, rgb); }},
        {"png interlaced",
         [&](int h) { return testing::EncodePng(64, h, rgb, {.interlaced = true}); }},
        {"jpeg", [](int h) { return testing::EncodeJpeg(64, h, Busy); }},
        {"jpeg progressive",
         [](int h) { return testing::EncodeJpeg(64, h, Busy, {.progressive = true}); }},
        {"gif", [&](int h) { return testing::EncodeGif(64, h, index); }},
        {"webp", [&](int h) { return testing::EncodeWebp(64, h, rgb); }},
    };
    for (const auto& f : formats) {
        EXPECT_EQ(Decode(f.encode(48)).error, PictureCause::none) << f.name;
        EXPECT_EQ(Decode(f.encode(49)).error, PictureCause::tooManyPixels) << f.name;
    }
    EXPECT_EQ(PixelLimitText(), "picture too large: 0.00314 megapixels, the limit is 0.00307");
}

// Text chunks are never inflated: damaged ones, or ones that would inflate to far more than any
// limit, leave the picture as it is.
TEST(PngDecoder, TextChunksAreNeverInflated) {
    const auto rgb = [](int x, int y) { return testing::Opaque(Busy(x, y)); };
    const std::vector<std::uint8_t> garbage(300, 0xA5);
    const auto bomb = testing::Deflate(std::vector<std::uint8_t>(kMaxProfileBytes + 1));
    const auto keyed = [](std::vector<std::uint8_t> head, const std::vector<std::uint8_t>& data) {
        head.insert(head.end(), data.begin(), data.end());
        return head;
    };
    const std::vector<std::uint8_t> key{'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
    const Decoded plain = Decode(testing::EncodePng(40, 30, rgb));
    ASSERT_EQ(plain.error, PictureCause::none);
    const struct {
        const char* type;
        std::vector<std::uint8_t> data;
    } cases[] = {
        {"tEXt", keyed(key, {'h', 'i'})},
        {"zTXt", keyed(keyed(key, {0}), garbage)},
        {"zTXt", keyed(keyed(key, {0}), bomb)},
        {"iTXt", keyed(keyed(key, {1, 0, 0, 0}), garbage)},
        {"iTXt", keyed(keyed(key, {1, 0, 0, 0}), bomb)},
        // More than libspng keeps of all ancillary chunks together.
        {"tEXt", keyed(key, std::vector<std::uint8_t>(17u << 20, 'a'))},
    };
    for (const auto& c : cases) {
        const Decoded d = Decode(testing::EncodePng(40, 30, rgb, {.chunks = {{c.type, c.data}}}));
        EXPECT_EQ(d.error, PictureCause::none) << c.type << ": " << PictureCauseText(d.error);
        EXPECT_EQ(d.rgb, plain.rgb) << c.type;
    }
}

// A compressed profile is inflated only up to its limit, the memory for it no more.
TEST(PngDecoder, AProfileIsInflatedOnlyUpToItsLimit) {
    const auto rgb = [](int x, int y) { return testing::Opaque(Busy(x, y)); };
    std::vector<std::uint8_t> iccp{'i', 'c', 'c', 0, 0};
    const auto bomb = testing::Deflate(std::vector<std::uint8_t>(2 * kMaxProfileBytes));
    iccp.insert(iccp.end(), bomb.begin(), bomb.end());
    EXPECT_EQ(Decode(testing::EncodePng(40, 30, rgb, {.chunks = {{"iCCP", iccp}}})).error,
              PictureCause::badColorProfile);

    std::vector<std::uint8_t> out;
    EXPECT_EQ(InflateAtMost(bomb, kMaxProfileBytes, out), PictureCause::tooLarge);
    EXPECT_LE(out.capacity(), kMaxProfileBytes + 1);
    const std::vector<std::uint8_t> profile = testing::WideGamutProfile();
    EXPECT_EQ(InflateAtMost(testing::Deflate(profile), profile.size(), out), PictureCause::none);
    EXPECT_EQ(out, profile);
    EXPECT_EQ(InflateAtMost(testing::Deflate(profile), profile.size() - 1, out),
              PictureCause::tooLarge);
    EXPECT_EQ(InflateAtMost(std::vector<std::uint8_t>(20, 0x55), 1000, out),
              PictureCause::corruptData);
}

// A progressive JPEG may repeat a scan as often as it likes and libjpeg takes it, each time a
// pass over all the coefficients: more than any encoder writes are refused.
TEST(JpegDecoder, RefusesMoreScansThanAnyEncoderWrites) {
    const auto scans = [](int acScans) {
        return testing::EncodeJpeg(16, 16, Busy, {.grey = true, .acScans = acScans});
    };
    const Decoded once = Decode(scans(1));
    ASSERT_EQ(once.error, PictureCause::none);
    // The DC scan and 499 AC scans are 500 in all.
    const Decoded many = Decode(scans(499));
    EXPECT_EQ(many.error, PictureCause::none) << PictureCauseText(many.error);
    EXPECT_EQ(many.rgb, once.rgb);
    EXPECT_EQ(Decode(scans(500)).error, PictureCause::tooManyScans);
    EXPECT_STREQ(PictureCauseText(PictureCause::tooManyScans),
                 "too many scans in progressive JPEG");
}

// The memory a decode holds is told from the header: the pixels of a picture held whole (by
// libjpeg or libwebp), none of one given in rows or runs, none of one over the pixel limit (it is
// refused unread).
TEST(DecodeMemory, IsWhatThePictureHoldsWholeAsItsHeaderTells) {
    testing::TempDir dir;
    const auto rgb = [](int x, int y) { return testing::Opaque(Busy(x, y)); };
    const auto index = [](int x, int y) { return static_cast<std::uint8_t>((x + y) % 4); };
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        std::uint64_t pictureBytes;
    } cases[] = {
        {"png", testing::EncodePng(300, 200, rgb), 0},
        {"png interlaced", testing::EncodePng(300, 200, rgb, {.interlaced = true}), 0},
        {"jpeg", testing::EncodeJpeg(300, 200, Busy, {.exifOrientation = 1}), 0},
        {"jpeg progressive", testing::EncodeJpeg(300, 200, Busy, {.progressive = true}),
         300 * 200 * 3 * 2},
        {"jpeg turned", testing::EncodeJpeg(300, 200, Busy, {.exifOrientation = 6}), 0},
        {"gif", testing::EncodeGif(300, 200, index), 0},
        {"gif interlaced", testing::EncodeGif(300, 200, index, {.interlaced = true}), 0},
        {"png over the limit", testing::PngHeaderOnly(65536, 65536, true), 0},
        {"text", std::vector<std::uint8_t>(100, 'x'), 0},
    };
    for (const auto& c : cases) {
        testing::WriteBytes(dir / "picture", c.file);
        EXPECT_EQ(EstimateDecodeMemory(dir / "picture"), kDecodeBaseBytes + c.pictureBytes)
            << c.name;
    }
    EXPECT_EQ(EstimateDecodeMemory(dir / "missing"), kDecodeBaseBytes);
}

// A lossless WebP is held whole by libwebp, as ARGB and as its output, its file besides; a lossy
// one only as its output at the size decoded for the box, with a whole alpha plane if it has one.
TEST(DecodeMemory, OfAWebpFollowsTheFormItIsDecodedIn) {
    testing::TempDir dir;
    const auto rgb = [](int x, int y) { return testing::Opaque(Busy(x, y)); };
    const auto rgba = [](int x, int y) {
        Rgba p = testing::Opaque(Busy(x, y));
        p.alpha = static_cast<std::uint16_t>(x & 0xFF);
        return p;
    };
    // Covering 32 by 20, 1000 by 600 is decoded at 67 by 40.
    const DecodeRequest box{32, 20, BoxFit::cover};
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        DecodeRequest request;
        std::uint64_t pictureBytes;
        bool fileHeld;
    } cases[] = {
        {"lossless", testing::EncodeWebp(300, 200, rgb), box, 300 * 200 * (4 + 3), true},
        {"lossless with alpha", testing::EncodeWebp(300, 200, rgba), box, 300 * 200 * (4 + 4),
         true},
        {"lossy at full size",
         testing::EncodeWebp(1000, 600, rgb, {.lossy = true}),
         {},
         1000 * 600 * 3,
         false},
        {"lossy scaled", testing::EncodeWebp(1000, 600, rgb, {.lossy = true}), box, 67 * 40 * 3,
         false},
        {"lossy with alpha scaled", testing::EncodeWebp(1000, 600, rgba, {.lossy = true}), box,
         67 * 40 * 4 + 1000 * 600, false},
    };
    for (const auto& c : cases) {
        testing::WriteBytes(dir / "picture", c.file);
        EXPECT_EQ(EstimateDecodeMemory(dir / "picture", c.request),
                  kDecodeBaseBytes + c.pictureBytes + (c.fileHeld ? c.file.size() : 0))
            << c.name;
    }
}

}  // namespace
}  // namespace quorvel
