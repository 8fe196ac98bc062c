#include "convert/area_average.h"

#include <gtest/gtest.h>

#include "convert/picture_sampling.h"
#include "support/picture_fixtures.h"

namespace quorvel {
namespace {

using testing::FunctionSource;
using testing::Gradient;
using testing::Grey;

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

}  // namespace
}  // namespace quorvel
