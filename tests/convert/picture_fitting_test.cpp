#include "convert/picture_framing.h"

#include "convert/picture_conversion.h"
#include "platform/crc32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include "support/picture_fixtures.h"
#include "support/reference_fitting.h"

namespace quorvel {
namespace {

using testing::Colour;
using testing::FunctionSource;
using testing::Gradient;
using testing::Grey;
using testing::ReferenceScan;

// The colour whose GRB word, taken without diffusion, is exactly w.
constexpr std::uint32_t ColourOfWord(std::uint16_t w) {
    const std::uint32_t green = ((w >> 10) & 0x3F) << 2;
    const std::uint32_t red = ((w >> 5) & 0x1F) << 3;
    const std::uint32_t blue = (w & 0x1F) << 3;
    return red | green << 8 | blue << 16;
}

class Picture {
public:
    std::uint16_t Word(int x, int y) const { return testing::PictureWord(bytes, x, y); }
    std::set<std::uint16_t> Distinct() const {
        std::set<std::uint16_t> words;
        for (int y = 0; y < kPictureHeight; ++y)
            for (int x = 0; x < kPictureWidth; ++x) words.insert(Word(x, y));
        return words;
    }
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kPictureBytes, 0xA5);
};

// The default conversion.
Picture Scan(const PixelSource& source, bool diffusion) {
    Picture p;
    ConvertIntoPicture(source, {}, diffusion, PictureBytes(p.bytes.data(), kPictureBytes));
    return p;
}

// Which source column (or row) each picture pixel sampled, -1 for a black margin: the source
// carries the index plus one as its GRB word.
struct Sampled {
    Picture columns;
    Picture rows;
    int Column(int x, int y) const { return columns.Word(x, y) - 1; }
    int Row(int x, int y) const { return rows.Word(x, y) - 1; }
};

Sampled SampleGrid(std::int32_t width, std::int32_t height) {
    FunctionSource byColumn(width, height, [](std::int32_t x, std::int32_t) {
        return ColourOfWord(static_cast<std::uint16_t>(x + 1));
    });
    FunctionSource byRow(width, height, [](std::int32_t, std::int32_t y) {
        return ColourOfWord(static_cast<std::uint16_t>(y + 1));
    });
    Sampled s{Scan(byColumn, false), Scan(byRow, false)};
    EXPECT_LE(byColumn.reads, kPictureWidth * kPictureHeight);
    return s;
}

struct FittingCase {
    std::int32_t width;
    std::int32_t height;
    int firstColumn, lastColumn;     // picture columns that show the source
    int firstRow, lastRow;           // picture rows that show the source
    std::function<int(int)> column;  // source column of a shown picture column
    std::function<int(int)> row;     // source row of a shown picture row
};

void PrintTo(const FittingCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class Fitting : public ::testing::TestWithParam<FittingCase> {};

TEST_P(Fitting, SamplesTheCellCentresWithBlackMargins) {
    const FittingCase& c = GetParam();
    const Sampled s = SampleGrid(c.width, c.height);
    for (int y = 0; y < kPictureHeight; ++y) {
        const bool rowShown = y >= c.firstRow && y <= c.lastRow;
        for (int x = 0; x < kPictureWidth; ++x) {
            const bool shown = rowShown && x >= c.firstColumn && x <= c.lastColumn;
            if (!shown) {
                ASSERT_EQ(s.columns.Word(x, y), 0) << x << ", " << y;
                continue;
            }
            if (c.column) {
                ASSERT_EQ(s.Column(x, y), c.column(x)) << x << ", " << y;
            }
            if (c.row) {
                ASSERT_EQ(s.Row(x, y), c.row(y)) << x << ", " << y;
            }
        }
    }
}

int Same(int v) { return v; }

INSTANTIATE_TEST_SUITE_P(
    Sizes, Fitting,
    ::testing::Values(FittingCase{320, 200, 0, 319, 0, 199, Same, Same},
                      FittingCase{640, 400, 0, 319, 0, 199, [](int x) { return 2 * x + 1; },
                                  [](int y) { return 2 * y + 1; }},
                      FittingCase{640, 480, 27, 292, 0, 199, nullptr, nullptr},
                      FittingCase{320, 100, 0, 319, 50, 149, Same, [](int y) { return y - 50; }},
                      FittingCase{160, 100, 0, 319, 0, 199, [](int x) { return x / 2; },
                                  [](int y) { return y / 2; }},
                      FittingCase{1, 1, 60, 259, 0, 199, [](int) { return 0; },
                                  [](int) { return 0; }}),
    [](const auto& info) {
        return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

// The 640 by 480 rows between the first and the last are not pinned down above.
TEST(Fitting, WideSourceRowsEndAtTheGivenSourceRows) {
    const Sampled s = SampleGrid(640, 480);
    EXPECT_EQ(s.Row(160, 0), 1);
    EXPECT_EQ(s.Row(160, 199), 478);
}

// The index is the truncation of the biased sum, not the floor of the position: a position a
// hair below an integer takes that integer, one a hair below zero takes column 0.
TEST(Fitting, IndexIsFormedFromTheBiasedSum) {
    EXPECT_EQ(SampleGrid(64, 48).Column(47, 100), 5);  // position 4.999999999999998
    EXPECT_EQ(SampleGrid(33, 24).Column(22, 100), 0);  // position -8.9e-16
    EXPECT_EQ(SourceIndex(-0.5 + kIndexBias), -1);
    EXPECT_EQ(SourceIndex(0.0 + kIndexBias), 0);
}

TEST(Scan, EmptySourceGivesBlackWithoutReading) {
    for (auto [w, h] : {std::pair{0, 200}, std::pair{320, 0}, std::pair{0, 0}, std::pair{-5, 7}}) {
        for (bool diffusion : {false, true}) {
            FunctionSource source(w, h, [](std::int32_t, std::int32_t) { return Grey(255); });
            EXPECT_EQ(Scan(source, diffusion).Distinct(), std::set<std::uint16_t>{0})
                << w << "x" << h << " diffusion " << diffusion;
            EXPECT_EQ(source.reads, 0);
        }
    }
}

// The rows that the picture samples are exactly those the scan reads, so that a loader may read
// only those.
TEST(Scan, ReadsTheSampledRowsOnly) {
    for (auto [w, h] :
         {std::pair{320, 200}, {6000, 4000}, {97, 61}, {300, 2000}, {4000, 30}, {1, 1}}) {
        std::vector<bool> read(static_cast<std::size_t>(h));
        FunctionSource source(w, h, [&read](std::int32_t, std::int32_t y) {
            read[static_cast<std::size_t>(y)] = true;
            return Grey(9);
        });
        Scan(source, true);
        EXPECT_EQ(SampledRows(w, h, Framing::fit), read) << w << "x" << h;
    }
}

struct UniformCase {
    std::uint32_t colour;
    bool diffusion;
    std::uint16_t word;
};

void PrintTo(const UniformCase& c, std::ostream* os) {
    *os << std::hex << c.colour << (c.diffusion ? " diffused" : " plain");
}

class Uniform : public ::testing::TestWithParam<UniformCase> {};

TEST_P(Uniform, FillsEveryWord) {
    const UniformCase& c = GetParam();
    FunctionSource source(320, 200, [&](std::int32_t, std::int32_t) { return c.colour; });
    EXPECT_EQ(Scan(source, c.diffusion).Distinct(), std::set<std::uint16_t>{c.word});
    EXPECT_EQ(source.reads, kPictureWidth * kPictureHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, Uniform,
    ::testing::Values(UniformCase{Grey(128), false, 0x8210}, UniformCase{Grey(100), true, 0x658C},
                      UniformCase{Grey(255), false, 0xFFFF}, UniformCase{Grey(255), true, 0xFFFF},
                      UniformCase{Grey(0), false, 0x0000}, UniformCase{Grey(0), true, 0x0000},
                      UniformCase{kInvalidPixel, false, 0xFFFF},
                      UniformCase{kInvalidPixel, true, 0xFFFF},
                      UniformCase{0xFF000000 | Grey(128), false, 0x8210}));

TEST(Diffusion, Grey128AlternatesBetweenFourWords) {
    FunctionSource source(320, 200, [](std::int32_t, std::int32_t) { return Grey(128); });
    const Picture p = Scan(source, true);
    const std::uint16_t rowStart[] = {0x8210, 0x7DEF, 0x8210, 0x81EF, 0x7E10, 0x81EF};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(p.Word(x, 0), rowStart[x]) << x;
    EXPECT_EQ(p.Distinct(), (std::set<std::uint16_t>{0x8210, 0x7DEF, 0x81EF, 0x7E10}));
}

// The reference model against the conversion: margins, serpentine order, shares into the guard
// entries and clamping, on sources of every shape (empty ones too) and random content.
TEST(Diffusion, ScanEqualsTheReferenceModel) {
    const std::pair<std::int32_t, std::int32_t> sizes[] = {
        {320, 200}, {640, 480}, {97, 61}, {1, 1}, {1, 500}, {999, 2},
        {321, 199}, {64, 48},   {33, 24}, {0, 5}, {-3, 7}};
    std::mt19937 random(20261222);
    for (const auto& size : sizes) {
        const std::int32_t w = size.first;
        const std::int32_t h = size.second;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(std::max(w, 0)) * h);
        for (auto& p : pixels) p = random();
        const Colour colour = [&](std::int32_t x, std::int32_t y) {
            return pixels[static_cast<std::size_t>(y) * w + x];
        };
        FunctionSource source(w, h, colour);
        for (bool diffusion : {false, true})
            EXPECT_EQ(Scan(source, diffusion).bytes, ReferenceScan(w, h, colour, diffusion))
                << w << "x" << h << " diffusion " << diffusion;
    }
}

// Pinned pictures of a busy source, by their CRC-32 as the reference model gives them.
TEST(Diffusion, BusySourceMatchesThePinnedPictures) {
    struct {
        std::int32_t width, height;
        bool diffusion;
        std::uint32_t crc;
    } const cases[] = {
        {640, 480, true, 0xA1228F87},
        {640, 480, false, 0xDFE9CE7A},
        {97, 61, true, 0xFA59600E},
    };
    for (const auto& c : cases) {
        FunctionSource source(c.width, c.height, Gradient);
        EXPECT_EQ(Crc32(ReferenceScan(c.width, c.height, Gradient, c.diffusion)), c.crc)
            << "reference " << c.width << "x" << c.height << " diffusion " << c.diffusion;
        EXPECT_EQ(Crc32(Scan(source, c.diffusion).bytes), c.crc)
            << c.width << "x" << c.height << " diffusion " << c.diffusion;
    }
}

}  // namespace
}  // namespace quorvel
