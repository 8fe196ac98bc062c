#include "convert/picture_framing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <tuple>
#include <utility>

#include "convert/area_resampling.h"
#include "convert/picture_format.h"

namespace quorvel {
namespace {

constexpr FramingFocus kCentre{};
constexpr FramingFocus kTopLeft{0, 0};
constexpr FramingFocus kBottomRight{kFocusUnit, kFocusUnit};

// An axis's cells as exact ratios: num / den source pixels each, edge 0 at offset / (2 * den).
struct Cells {
    std::int64_t num, den, offset;
};

// The exact cell centre's source index: floor((offset + (2 i + 1) num) / (2 den)).
std::int64_t CentreIndex(const AxisFrame& a, int i) {
    const std::int64_t twice = a.offset + (2 * std::int64_t{i} + 1) * a.num;
    const std::int64_t unit = 2 * a.den;
    return twice >= 0 ? twice / unit : -((-twice + unit - 1) / unit);
}

TEST(FramePicture, SquarePixelsAtTheCentreAreTheSquareFrameExactly) {
    const struct {
        std::int32_t width, height;
    } sizes[] = {{320, 200}, {640, 480}, {1600, 900}, {1, 1}, {7, 3000}, {6000, 4000}, {0, 5}};
    for (const auto& size : sizes)
        for (const Framing framing : {Framing::fit, Framing::fill, Framing::stretch}) {
            const PictureFrame want = SquareFrame(size.width, size.height, framing);
            const PictureFrame got =
                FramePicture(size.width, size.height, {framing, kSquarePixels, kCentre});
            for (const auto& [w, g] :
                 {std::pair{want.columns, got.columns}, std::pair{want.rows, got.rows}}) {
                // Bit for bit: the point sampling's double arithmetic must not move.
                EXPECT_EQ(std::memcmp(&w.step, &g.step, sizeof w.step), 0);
                EXPECT_EQ(std::memcmp(&w.origin, &g.origin, sizeof w.origin), 0);
                EXPECT_EQ(w.num, g.num);
                EXPECT_EQ(w.den, g.den);
                EXPECT_EQ(w.offset, g.offset) << size.width << "x" << size.height;
            }
        }
}

struct FrameCase {
    const char* name;
    std::int32_t width, height;
    FrameChoice choice;
    Cells columns, rows;
};

TEST(FramePicture, KeepsTheSourceProportionsAsTheMonitorShowsThem) {
    const FrameCase cases[] = {
        // A 4:3 photo on 5:6 pixels fills the picture: columns of 2, rows of 2.4 = 1.2 * 2.
        {"4:3 monitor fit",
         640,
         480,
         {Framing::fit, kMonitorPixels, kCentre},
         {2, 1, 0},
         {12, 5, 0}},
        {"4:3 monitor fill",
         640,
         480,
         {Framing::fill, kMonitorPixels, kCentre},
         {2, 1, 0},
         {12, 5, 0}},
        // Square, the same photo leaves margins at the sides: 266.7 columns of 2.4.
        {"4:3 square fit", 640, 480, {Framing::fit}, {12, 5, 640 * 5 - 320 * 12}, {12, 5, 0}},
        // 16:9 under fit on 5:6 pixels: 150 rows of 6 below 320 columns of 5, 300 rows spare.
        {"16:9 monitor fit",
         1600,
         900,
         {Framing::fit, kMonitorPixels, kCentre},
         {5, 1, 0},
         {6, 1, 900 - 200 * 6}},
        // Under fill the height decides: rows of 4.5, columns of 3.75, 200 source pixels cut
        // at each side (offset in eighths of a pixel).
        {"16:9 monitor fill",
         1600,
         900,
         {Framing::fill, kMonitorPixels, kCentre},
         {15, 4, 1600},
         {9, 2, 0}},
        {"16:9 monitor fill left",
         1600,
         900,
         {Framing::fill, kMonitorPixels, kTopLeft},
         {15, 4, 0},
         {9, 2, 0}},
        {"16:9 monitor fill right",
         1600,
         900,
         {Framing::fill, kMonitorPixels, kBottomRight},
         {15, 4, 3200},
         {9, 2, 0}},
        // The kept 1200 columns centred on 0.6 * 1600 = 960: from 360.
        {"16:9 monitor fill at 0.6",
         1600,
         900,
         {Framing::fill, kMonitorPixels, {6000, 0}},
         {15, 4, 360 * 8},
         {9, 2, 0}},
        // A point nearer the edge than half the kept part keeps the edge.
        {"16:9 monitor fill at 0.25",
         1600,
         900,
         {Framing::fill, kMonitorPixels, {2500, 2500}},
         {15, 4, 0},
         {9, 2, 0}},
        {"16:9 monitor fill at 0.9",
         1600,
         900,
         {Framing::fill, kMonitorPixels, {9000, 0}},
         {15, 4, 3200},
         {9, 2, 0}},
        // Values beyond 0..1 are the edges.
        {"16:9 square fill beyond",
         1600,
         900,
         {Framing::fill, kSquarePixels, {-5, 20000}},
         {9, 2, 0},
         {9, 2, 0}},
        // Square fill of 16:9: cells of 4.5, 80 source columns cut at each side.
        {"16:9 square fill", 1600, 900, {Framing::fill}, {9, 2, 320}, {9, 2, 0}},
        {"16:9 square fill right",
         1600,
         900,
         {Framing::fill, kSquarePixels, kBottomRight},
         {9, 2, 640},
         {9, 2, 0}},
        // A tall source under fill: the focus moves the rows.
        {"3:4 square fill top",
         300,
         400,
         {Framing::fill, kSquarePixels, kTopLeft},
         {15, 16, 0},
         {15, 16, 0}},
        {"3:4 square fill bottom",
         300,
         400,
         {Framing::fill, kSquarePixels, {0, kFocusUnit}},
         {15, 16, 0},
         {15, 16, 2 * (400 * 16 - 200 * 15)}},
        // Under fit the focus does nothing: the margins stay even.
        {"16:9 square fit focused",
         1600,
         900,
         {Framing::fit, kSquarePixels, kTopLeft},
         {5, 1, 0},
         {5, 1, 900 - 200 * 5}},
        // Stretch ignores the aspect and the focus.
        {"stretch monitor",
         1600,
         900,
         {Framing::stretch, kMonitorPixels, kTopLeft},
         {5, 1, 0},
         {9, 2, 0}},
        // Pixels twice as wide as tall: 1280 by 400 fills the picture with cells 4 by 2.
        {"2:1 fit", 1280, 400, {Framing::fit, {2, 1}, kCentre}, {4, 1, 0}, {2, 1, 0}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureFrame frame = FramePicture(c.width, c.height, c.choice);
        const PictureFrame centred = SquareFrame(c.width, c.height, c.choice.framing);
        for (const auto& [axis, want, square] :
             {std::tuple{frame.columns, c.columns, centred.columns},
              std::tuple{frame.rows, c.rows, centred.rows}}) {
            // The same cells in any terms: num / den and offset / (2 den) as given.
            EXPECT_EQ(axis.num * want.den, want.num * axis.den);
            EXPECT_EQ(axis.offset * want.den, want.offset * axis.den);
            // Point sampling takes the centre of each exact cell, but where it has always
            // sampled by its steps (square pixels, centred).
            if ((c.choice.aspect == kSquarePixels || c.choice.framing == Framing::stretch) &&
                axis.offset == square.offset)
                continue;
            for (int i = 0; i < axis.count; ++i)
                ASSERT_EQ(SampleIndex(axis, i), CentreIndex(axis, i)) << i;
        }
    }
}

// Focus 0 and 1 keep the source's edges: the first or the last source pixel in the picture's
// first or last cell, both for point sampling and the area average.
TEST(FramePicture, FocusAtTheEndsKeepsTheEdges) {
    const struct {
        std::int32_t width, height;
        PixelAspect aspect;
    } cases[] = {{1600, 900, kSquarePixels},
                 {1600, 900, kMonitorPixels},
                 {301, 1999, kSquarePixels},
                 {999, 1000, kMonitorPixels},
                 {4000, 300, {2, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const PictureFrame first =
            FramePicture(c.width, c.height, {Framing::fill, c.aspect, kTopLeft});
        const PictureFrame last =
            FramePicture(c.width, c.height, {Framing::fill, c.aspect, kBottomRight});
        for (const auto& [a, b] :
             {std::pair{first.columns, last.columns}, std::pair{first.rows, last.rows}}) {
            EXPECT_EQ(AreaSampler::CellOf(a, 0).first, 0);
            EXPECT_EQ(a.offset, 0);
            EXPECT_EQ(AreaSampler::CellOf(b, b.count - 1).last, b.length - 1);
            EXPECT_EQ(b.offset + 2 * b.count * b.num, 2 * b.den * b.length);
            EXPECT_TRUE(InsideSource(a, SampleIndex(a, 0)));
            EXPECT_TRUE(InsideSource(b, SampleIndex(b, b.count - 1)));
        }
    }
}

TEST(PixelAspectText, ReadsNamesNumbersAndRatiosWithinTheirRange) {
    const struct {
        const char* text;
        std::optional<PixelAspect> aspect;
    } cases[] = {
        {"square", kSquarePixels},
        {"monitor", kMonitorPixels},
        {"1", kSquarePixels},
        {"1.000", kSquarePixels},
        {"0.833", PixelAspect{833, 1000}},
        {"1.2", PixelAspect{6, 5}},
        {".5", PixelAspect{1, 2}},
        {"4", PixelAspect{4, 1}},
        {"0.25", PixelAspect{1, 4}},
        {"5:6", kMonitorPixels},
        {"10:12", kMonitorPixels},
        {"1000:999", PixelAspect{1000, 999}},
        {"0.249", std::nullopt},  // beyond 1:4
        {"4.001", std::nullopt},
        {"1:5", std::nullopt},
        {"0.8333", std::nullopt},  // four decimals
        {"1001:1000", std::nullopt},
        {"0", std::nullopt},
        {"-1", std::nullopt},
        {"1e0", std::nullopt},
        {"5:6:7", std::nullopt},
        {"5.0:6", std::nullopt},
        {":6", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"Square", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParsePixelAspect(c.text), c.aspect) << c.text;
        // The name written reads back as the same aspect.
        if (c.aspect) {
            EXPECT_EQ(ParsePixelAspect(PixelAspectName(*c.aspect)), c.aspect) << c.text;
        }
    }
    EXPECT_EQ(PixelAspectName({2, 3}), "2:3");
}

TEST(FocusText, ReadsTwoFractionsFromZeroToOne) {
    const struct {
        const char* text;
        std::optional<FramingFocus> focus;
        const char* name;  // as written back
    } cases[] = {
        {"0.5,0.5", FramingFocus{}, "0.5,0.5"},
        {"0,1", FramingFocus{0, kFocusUnit}, "0,1"},
        {"1.0000,.25", FramingFocus{kFocusUnit, 2500}, "1,0.25"},
        {"0.0001,0.9999", FramingFocus{1, 9999}, "0.0001,0.9999"},
        {"0.00001,0", std::nullopt, ""},
        {"1.0001,0", std::nullopt, ""},
        {"0.5", std::nullopt, ""},
        {"0.5,", std::nullopt, ""},
        {"-0,0", std::nullopt, ""},
        {"0.5;0.5", std::nullopt, ""},
        {"0.5,0.5,0.5", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseFocus(c.text), c.focus) << c.text;
        if (c.focus) {
            EXPECT_EQ(FocusName(*c.focus), c.name);
        }
    }
}

}  // namespace
}  // namespace quorvel
