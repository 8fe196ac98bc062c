#include "doc/picture_quality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "codecs/jpeg_decoder.h"
#include "doc/colour_difference.h"
#include "doc/picture_sampling.h"
#include "support/picture_encoders.h"
#include "support/picture_fixtures.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using testing::FunctionSource;
using testing::Gradient;
using testing::Grey;
using testing::TempDir;
using testing::WriteBytes;

struct DeltaCase {
    CieLab first;
    CieLab second;
    double expected;
};

// Pairs from Sharma, Wu and Dalal's CIEDE2000 test data, chosen to reach the formula's corners:
// the hue wrap around 0 and 360 degrees, neutral colours, and the blue rotation term.
const DeltaCase kDeltaCases[] = {
    {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
    {{50.0, 3.1571, -77.2803}, {50.0, 0.0, -82.7485}, 2.8615},
    {{50.0, -1.3802, -84.2814}, {50.0, 0.0, -82.7485}, 1.0000},
    {{50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
    {{50.0, -1.0, 2.0}, {50.0, 0.0, 0.0}, 2.3669},
    {{50.0, 2.49, -0.001}, {50.0, -2.49, 0.0009}, 7.1792},
    {{50.0, 2.49, -0.001}, {50.0, -2.49, 0.0011}, 7.2195},
    {{50.0, -0.001, 2.49}, {50.0, 0.0009, -2.49}, 4.8045},
    {{50.0, -0.001, 2.49}, {50.0, 0.0011, -2.49}, 4.7461},
    {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
    {{50.0, 2.5, 0.0}, {61.0, -5.0, 29.0}, 22.8977},
    {{50.0, 2.5, 0.0}, {56.0, -27.0, -3.0}, 31.9030},
    {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    {{22.7233, 20.0904, -46.694}, {23.0331, 14.973, -42.5619}, 2.0373},
    {{2.0776, 0.0795, -1.135}, {0.9033, -0.0636, -0.5514}, 0.9082},
};

TEST(Ciede2000, MatchesThePublishedPairs) {
    for (const DeltaCase& c : kDeltaCases) {
        EXPECT_NEAR(Ciede2000(c.first, c.second), c.expected, 5e-5)
            << c.first.L << ' ' << c.first.a << ' ' << c.first.b;
        EXPECT_NEAR(Ciede2000(c.second, c.first), c.expected, 5e-5);
    }
}

TEST(SrgbToLab, KnownColours) {
    const struct {
        Rgb8 rgb;
        CieLab lab;
    } cases[] = {
        {{0, 0, 0}, {0.0, 0.0, 0.0}},
        {{255, 255, 255}, {100.0, 0.0, 0.0}},
        {{255, 0, 0}, {53.2408, 80.0925, 67.2032}},
        {{0, 0, 255}, {32.2970, 79.1875, -107.8602}},
    };
    for (const auto& c : cases) {
        const CieLab lab = SrgbToLab(c.rgb);
        EXPECT_NEAR(lab.L, c.lab.L, 0.01) << int(c.rgb.red) << ' ' << int(c.rgb.blue);
        EXPECT_NEAR(lab.a, c.lab.a, 0.01);
        EXPECT_NEAR(lab.b, c.lab.b, 0.01);
    }
}

Rgb8 Pixel(const FittedPicture& p, int x, int y) {
    return p.pixels[std::size_t{kPictureWidth} * y + x];
}
bool Inside(const FittedPicture& p, int x, int y) {
    return p.inside[std::size_t{kPictureWidth} * y + x];
}

TEST(AreaAverage, TwoByTwoCellsAverageTheirFourPixels) {
    // 640 by 400: every picture pixel covers one 2 by 2 block; the blocks hold 0, 40, 80, 120.
    FunctionSource source(640, 400, [](std::int32_t x, std::int32_t y) {
        return Grey(static_cast<std::uint32_t>(40 * (x % 2 + 2 * (y % 2)) + (x / 2) % 50));
    });
    const FittedPicture p = FitByAreaAverage(source);
    EXPECT_EQ(p.InsideCount(), FittedPicture::kPixels);
    for (int x : {0, 1, 77, 319}) EXPECT_EQ(Pixel(p, x, 123).red, 60 + x % 50) << x;
}

// A row is read in one call for the columns the cells cover, never a pixel at a time: a wide
// source costs one read a row.
TEST(AreaAverage, ReadsEachRowItNeedsInOneCall) {
    FunctionSource source(5000, 400, [](std::int32_t x, std::int32_t y) {
        return Grey(static_cast<std::uint32_t>((x + y) % 200));
    });
    const FittedPicture p = FitByAreaAverage(source, Framing::fill);
    EXPECT_EQ(source.rowReads, 400);
    // Filled, the middle 640 columns of the 5000 are covered.
    EXPECT_EQ(source.reads, 400 * 640);
    EXPECT_EQ(p.InsideCount(), FittedPicture::kPixels);
}

TEST(AreaAverage, FractionalCellsWeighPixelsByTheirCoveredArea) {
    // 480 by 300: cells are 1.5 pixels wide, so column 0 weighs source columns 0 and 1 as
    // 1 : 0.5, column 1 weighs columns 1 and 2 as 0.5 : 1.
    FunctionSource source(480, 300, [](std::int32_t x, std::int32_t) {
        return Grey(x % 3 == 0 ? 0 : x % 3 == 1 ? 90 : 180);
    });
    const FittedPicture p = FitByAreaAverage(source);
    EXPECT_EQ(Pixel(p, 0, 7), (Rgb8{30, 30, 30}));     // (0 + 45) / 1.5
    EXPECT_EQ(Pixel(p, 1, 7), (Rgb8{150, 150, 150}));  // (45 + 180) / 1.5

    // 3 by 1, enlarged: picture column 106's cell straddles source columns 0 and 1 as 2 : 1.
    FunctionSource wide(3, 1, [](std::int32_t x, std::int32_t) { return Grey(x == 0 ? 0 : 255); });
    const FittedPicture q = FitByAreaAverage(wide);
    EXPECT_EQ(Pixel(q, 105, 100).red, 0);
    EXPECT_EQ(Pixel(q, 106, 100).red, 85);
    EXPECT_EQ(Pixel(q, 107, 100).red, 255);
}

TEST(AreaAverage, MarginsAreWhereTheImportSamplesNothing) {
    const struct {
        std::int32_t width, height;
        int firstColumn, lastColumn, firstRow, lastRow;  // the inside rectangle
    } cases[] = {
        {640, 480, 27, 292, 0, 199},
        {320, 100, 0, 319, 50, 149},
        {1, 1, 60, 259, 0, 199},
    };
    for (const auto& c : cases) {
        FunctionSource source(c.width, c.height,
                              [](std::int32_t, std::int32_t) { return 0x00123456u; });
        const FittedPicture p = FitByAreaAverage(source);
        for (int y = 0; y < kPictureHeight; ++y)
            for (int x = 0; x < kPictureWidth; ++x) {
                const bool inside =
                    x >= c.firstColumn && x <= c.lastColumn && y >= c.firstRow && y <= c.lastRow;
                ASSERT_EQ(Inside(p, x, y), inside)
                    << c.width << 'x' << c.height << " at " << x << ',' << y;
                ASSERT_EQ(Pixel(p, x, y), inside ? (Rgb8{0x56, 0x34, 0x12}) : (Rgb8{0, 0, 0}));
            }
    }
    FunctionSource empty(0, 200, [](std::int32_t, std::int32_t) { return 0u; });
    EXPECT_EQ(FitByAreaAverage(empty).InsideCount(), 0u);
    EXPECT_EQ(empty.reads, 0);
}

// The readout's original is the very average that the area resampling converts: on sources of
// any shape and content, every pixel inside the margins is the conversion's sample.
TEST(AreaAverage, IsTheAreaResamplingsOwnSample) {
    const struct {
        std::int32_t width, height;
        Framing framing;
    } cases[] = {{1297, 731, Framing::fit},     {330, 200, Framing::fit},
                 {97, 613, Framing::fit},       {801, 333, Framing::fill},
                 {3, 1, Framing::fit},          {450, 77, Framing::stretch},
                 {160, 52000, Framing::stretch}};
    for (const auto& c : cases) {
        // Two sources: each reading runs top to bottom once.
        FunctionSource source(c.width, c.height, Gradient);
        FunctionSource converted(c.width, c.height, Gradient);
        const FittedPicture fitted = FitByAreaAverage(source, c.framing);
        const auto rows = SamplePicture(converted, Resampling::area, c.framing);
        RowSamples samples;
        for (int y = 0; y < kPictureHeight; ++y) {
            rows->Row(y, samples);
            for (int x = 0; x < kPictureWidth; ++x) {
                if (!Inside(fitted, x, y)) continue;
                const Rgb got{Pixel(fitted, x, y).red, Pixel(fitted, x, y).green,
                              Pixel(fitted, x, y).blue};
                ASSERT_EQ(got, samples[x]) << c.width << 'x' << c.height << " at " << x << ',' << y;
            }
        }
    }
}

// 330 by 200 is fitted by its width: cells 1.03125 pixels on a side, the rows from -3.125 to
// 203.125. Row 3's cell starts 0.03125 above the source, its centre inside: the 640 of its 660
// units on white give 247, where an average clipped to the source would say 255. Row 2's centre
// lies above the source: a margin.
TEST(AreaAverage, ACellAcrossTheSourcesEdgeCountsItsPartOutsideAsBlack) {
    FunctionSource white(330, 200, [](std::int32_t, std::int32_t) { return Grey(255); });
    const FittedPicture p = FitByAreaAverage(white);
    for (int y : {3, 196}) {
        EXPECT_TRUE(Inside(p, 100, y)) << y;
        EXPECT_EQ(Pixel(p, 100, y), (Rgb8{247, 247, 247})) << y;
    }
    EXPECT_EQ(Pixel(p, 100, 4), (Rgb8{255, 255, 255}));
    for (int y : {2, 197}) EXPECT_FALSE(Inside(p, 100, y)) << y;
    EXPECT_EQ(p.InsideCount(), std::size_t{320} * 194);
}

std::vector<std::uint8_t> UniformPicture(std::uint16_t word) {
    std::vector<std::uint8_t> bytes(kPictureBytes);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        bytes[i] = static_cast<std::uint8_t>(word);
        bytes[i + 1] = static_cast<std::uint8_t>(word >> 8);
    }
    return bytes;
}

std::span<const std::uint8_t, kPictureBytes> View(const std::vector<std::uint8_t>& bytes) {
    return std::span<const std::uint8_t, kPictureBytes>(bytes.data(), kPictureBytes);
}

TEST(PictureQuality, PsnrAndCiede2000OfKnownDifferences) {
    FunctionSource grey(320, 200, [](std::int32_t, std::int32_t) { return Grey(128); });
    const FittedPicture original = FitByAreaAverage(grey);

    // 0x8210 shows as 132, 130, 132: errors 4, 2 and 4 give a mean square of 12.
    const PictureQuality q = MeasurePictureQuality(original, View(UniformPicture(0x8210)));
    EXPECT_EQ(q.pixels, FittedPicture::kPixels);
    EXPECT_NEAR(q.psnr, 10.0 * std::log10(255.0 * 255.0 / 12.0), 1e-9);
    EXPECT_NEAR(q.meanCiede2000, Ciede2000(SrgbToLab({128, 128, 128}), SrgbToLab({132, 130, 132})),
                1e-9);
    EXPECT_GT(q.meanCiede2000, 0.3);

    // The colour 0x8210 shows, taken as the original: nothing differs.
    FunctionSource exact(320, 200, [](std::int32_t, std::int32_t) { return 0x00848284u; });
    const PictureQuality same =
        MeasurePictureQuality(FitByAreaAverage(exact), View(UniformPicture(0x8210)));
    EXPECT_TRUE(std::isinf(same.psnr));
    EXPECT_EQ(same.meanCiede2000, 0.0);
}

TEST(PictureQuality, MarginsAreLeftOut) {
    FunctionSource source(640, 480, [](std::int32_t, std::int32_t) { return 0x00848284u; });
    const FittedPicture original = FitByAreaAverage(source);
    std::vector<std::uint8_t> picture = UniformPicture(0x8210);
    const PictureQuality q = MeasurePictureQuality(original, View(picture));
    EXPECT_EQ(q.pixels, std::size_t{266} * 200);
    EXPECT_TRUE(std::isinf(q.psnr));

    const FittedPicture none = FitByAreaAverage(FunctionSource(0, 0, nullptr));
    const PictureQuality empty = MeasurePictureQuality(none, View(picture));
    EXPECT_EQ(empty.pixels, 0u);
}

PictureQuality MeasureFile(const std::filesystem::path& original, const VramImage& converted) {
    PictureQuality quality;
    DibError why = DibError::none;
    EXPECT_TRUE(MeasurePictureFileQuality(original, std::span(converted).first<kPictureBytes>(),
                                          quality, &why))
        << original << ": " << DibErrorText(why);
    return quality;
}

// The original is read as the import reads it: by its content, whatever its name, and a JPEG at
// the scale the import decodes it at, so each reads like a BMP file of the same pixels.
TEST(PictureFileQuality, EveryFormatReadsLikeTheBmpOfItsPixels) {
    TempDir dir;
    const auto rgba = [](int x, int y) { return testing::Opaque(Gradient(x, y)); };
    const std::vector<std::uint32_t> palette{0x000000, 0xFF8000, 0x20C040, 0x3040FF};
    const auto index = [](int x, int y) { return static_cast<std::uint8_t>((x / 3 + y / 2) % 4); };
    const testing::Colour indexed = [&](int x, int y) {
        const std::uint32_t c = palette[index(x, y)];
        return (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16;
    };
    const struct {
        const char* name;
        int width, height;
        std::vector<std::uint8_t> bytes;
        testing::Colour colour;  // null for the JPEG: djpeg gives its pixels
    } cases[] = {
        {"png", 900, 500, testing::EncodePng(900, 500, rgba), Gradient},
        {"webp", 500, 300, testing::EncodeWebp(500, 300, rgba), Gradient},
        {"gif", 700, 500, testing::EncodeGif(700, 500, index, {.palette = palette}), indexed},
#ifndef _WIN32  // djpeg runs on the build machine; the Linux build compares with it.
        {"jpeg", 2600, 1700, testing::EncodeJpeg(2600, 1700, Gradient), nullptr},
#endif
    };
    for (const auto& c : cases) {
        const auto file = dir / (std::string("original-") + c.name);
        const auto bmp = dir / "same.bmp";
        WriteBytes(file, c.bytes);
        if (c.colour) {
            WriteBytes(bmp, testing::Bmp24(c.width, c.height, c.colour));
        } else {
            const int n = JpegScaleDenominator(c.width, c.height, {kPictureWidth, kPictureHeight});
            const std::string command = "djpeg -scale 1/" + std::to_string(n) + " -bmp -outfile '" +
                                        bmp.string() + "' '" + file.string() + "'";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
        CQuorvelDoc doc;
        doc.OnNewDocument();
        ASSERT_TRUE(doc.LoadBmpFile(bmp)) << c.name;
        const PictureQuality got = MeasureFile(file, doc.m_vram);
        const PictureQuality want = MeasureFile(bmp, doc.m_vram);
        EXPECT_GT(got.pixels, 0u) << c.name;
        EXPECT_EQ(got.pixels, want.pixels) << c.name;
        EXPECT_EQ(got.psnr, want.psnr) << c.name;
        EXPECT_EQ(got.meanCiede2000, want.meanCiede2000) << c.name;
    }
}

TEST(PictureFileQuality, AnOriginalThatCannotBeReadSaysWhy) {
    TempDir dir;
    auto cut =
        testing::EncodePng(400, 400, [](int x, int y) { return testing::Opaque(Gradient(x, y)); });
    cut.resize(cut.size() * 2 / 3);
    WriteBytes(dir / "cut.png", cut);
    WriteBytes(dir / "text.png", std::vector<std::uint8_t>(30, 'x'));
    WriteBytes(dir / "over-the-limit.png", testing::PngHeaderOnly(65536, 65536, false));
    const struct {
        const char* file;
        DibError why;
        CFileException::Cause cause;
    } cases[] = {
        {"cut.png", DibError::truncatedPixels, CFileException::none},
        {"text.png", DibError::notBmp, CFileException::none},
        {"missing.png", DibError::fileError, CFileException::fileNotFound},
        {"over-the-limit.png", DibError::tooManyPixels, CFileException::none},
    };
    const VramImage picture{};
    for (const auto& c : cases) {
        PictureQuality quality;
        DibError why = DibError::none;
        CFileException::Cause cause = CFileException::genericException;
        EXPECT_FALSE(MeasurePictureFileQuality(
            dir / c.file, std::span(picture).first<kPictureBytes>(), quality, &why, &cause));
        EXPECT_EQ(why, c.why) << c.file << ": " << DibErrorText(why);
        EXPECT_EQ(cause, c.cause) << c.file;
    }
}

}  // namespace
}  // namespace quorvel
