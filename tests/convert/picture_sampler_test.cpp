#include "convert/picture_sampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "codecs/bmp_decoder.h"
#include "convert/area_resampling.h"
#include "convert/dib_pixel_source.h"
#include "convert/picture_sampling.h"
#include "platform/dib_section.h"
#include "support/bmp_writer.h"
#include "support/decoder_value.h"
#include "support/picture_fixtures.h"

namespace quorvel {

// Defined with the conversion's tests.
void PrintTo(const Rgb& c, std::ostream* os);

namespace {

using testing::Colour;
using testing::FunctionSource;
using testing::Gradient;

using Samples = std::vector<RowSamples>;

Samples AllRows(SampleRows& rows) {
    Samples samples(kPictureHeight);
    for (int y = 0; y < kPictureHeight; ++y) rows.Row(y, samples[y]);
    return samples;
}

// A line of displayed pixels, its bytes made from the colour at each position.
struct Line {
    std::int32_t x, y, stepX, stepY, count;
    ChannelOrder order = ChannelOrder::rgb;
};

void Give(PixelSink& sink, const Colour& colour, const Line& line) {
    std::vector<std::uint8_t> bytes(3 * static_cast<std::size_t>(std::max(line.count, 0)));
    const bool bgr = line.order == ChannelOrder::bgr;
    for (std::int32_t k = 0; k < line.count; ++k) {
        const std::uint32_t v = colour(line.x + k * line.stepX, line.y + k * line.stepY);
        bytes[3 * k + (bgr ? 2 : 0)] = static_cast<std::uint8_t>(v);
        bytes[3 * k + 1] = static_cast<std::uint8_t>(v >> 8);
        bytes[3 * k + (bgr ? 0 : 2)] = static_cast<std::uint8_t>(v >> 16);
    }
    sink.Take({line.x, line.y, line.stepX, line.stepY, line.count, {bytes.data(), line.order}});
}

// Orders in which a decoder may give a width by height picture, each pixel once.
using Order = std::vector<Line> (*)(std::int32_t w, std::int32_t h);

std::vector<Line> RowsDown(std::int32_t w, std::int32_t h) {
    std::vector<Line> lines;
    for (std::int32_t y = 0; y < h; ++y) lines.push_back({0, y, 1, 0, w});
    return lines;
}

std::vector<Line> RowsShuffledInPieces(std::int32_t w, std::int32_t h) {
    std::mt19937 random(static_cast<std::uint32_t>(w * 31 + h));
    std::vector<Line> lines;
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w;) {
            const std::int32_t n = std::min<std::int32_t>(w - x, 1 + random() % 300);
            const ChannelOrder order = random() % 2 ? ChannelOrder::bgr : ChannelOrder::rgb;
            lines.push_back({x, y, 1, 0, n, order});
            x += n;
        }
    std::shuffle(lines.begin(), lines.end(), random);
    return lines;
}

std::vector<Line> RowsUpRightToLeft(std::int32_t w, std::int32_t h) {
    std::vector<Line> lines;
    for (std::int32_t y = h - 1; y >= 0; --y) lines.push_back({w - 1, y, -1, 0, w});
    return lines;
}

// The seven passes of Adam7, each row of a pass a run stepping the pass's column spacing.
std::vector<Line> Adam7(std::int32_t w, std::int32_t h) {
    struct Pass {
        int x, y, dx, dy;
    } const passes[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::vector<Line> lines;
    for (const Pass& p : passes)
        for (std::int32_t y = p.y; y < h; y += p.dy)
            if (p.x < w) lines.push_back({p.x, y, p.dx, 0, (w - p.x + p.dx - 1) / p.dx});
    return lines;
}

// A picture stored turned by one of the eight EXIF orientations: each stored row is a displayed
// row or column, forwards or backwards.
template <int kOrientation>
std::vector<Line> Turned(std::int32_t w, std::int32_t h) {
    std::vector<Line> lines;
    const bool sideways = kOrientation >= 5;
    const std::int32_t storedHeight = sideways ? w : h;
    const std::int32_t storedWidth = sideways ? h : w;
    for (std::int32_t s = 0; s < storedHeight; ++s) {
        const ChannelOrder order = s % 3 ? ChannelOrder::rgb : ChannelOrder::bgr;
        switch (kOrientation) {
            case 1: lines.push_back({0, s, 1, 0, storedWidth, order}); break;
            case 2: lines.push_back({w - 1, s, -1, 0, storedWidth, order}); break;
            case 3: lines.push_back({w - 1, h - 1 - s, -1, 0, storedWidth, order}); break;
            case 4: lines.push_back({0, h - 1 - s, 1, 0, storedWidth, order}); break;
            case 5: lines.push_back({s, 0, 0, 1, storedWidth, order}); break;
            case 6: lines.push_back({w - 1 - s, 0, 0, 1, storedWidth, order}); break;
            case 7: lines.push_back({w - 1 - s, h - 1, 0, -1, storedWidth, order}); break;
            case 8: lines.push_back({s, h - 1, 0, -1, storedWidth, order}); break;
        }
    }
    // A decoder that holds the picture may give its stored rows in any order.
    std::mt19937 random(kOrientation);
    std::shuffle(lines.begin(), lines.end(), random);
    return lines;
}

// Falling diagonals, and runs wholly or partly outside the picture around them.
std::vector<Line> DiagonalsAndStrays(std::int32_t w, std::int32_t h) {
    std::vector<Line> lines{{-5, -1, 1, 0, w + 10}, {0, h, 1, 0, w}, {-3, 0, 0, 1, h}};
    for (std::int32_t d = 0; d < w + h - 1; ++d) {
        const std::int32_t y = std::min(d, h - 1);
        const std::int32_t x = d - y;
        lines.push_back({x, y, 1, -1, std::min(y + 1, w - x)});
    }
    lines.push_back({w, 0, 1, 1, 5});
    return lines;
}

struct OrderCase {
    const char* name;
    Order order;
};

const OrderCase kOrders[] = {
    {"rows_down", RowsDown},
    {"rows_shuffled_in_pieces", RowsShuffledInPieces},
    {"rows_up_right_to_left", RowsUpRightToLeft},
    {"adam7", Adam7},
    {"turned_1", Turned<1>},
    {"turned_2", Turned<2>},
    {"turned_3", Turned<3>},
    {"turned_4", Turned<4>},
    {"turned_5", Turned<5>},
    {"turned_6", Turned<6>},
    {"turned_7", Turned<7>},
    {"turned_8", Turned<8>},
    {"diagonals_and_strays", DiagonalsAndStrays},
};

struct SizeCase {
    std::int32_t width, height;
};

// Upscaled, cells cut through pixels both ways, exact cells, tall and thin, wide and short,
// and a source whose height cells of 260 rows each must be summed in several takes.
const SizeCase kSizes[] = {{97, 61},  {331, 203}, {640, 400}, {41, 523},
                           {719, 13}, {1, 1},     {90, 52000}};

// Whatever order the pixels come in, the samples are those of the rows read top to bottom.
TEST(PictureSampler, AnyOrderGivesTheSamplesOfTheRowsInOrder) {
    for (const SizeCase& size : kSizes)
        for (Framing framing : {Framing::fit, Framing::fill, Framing::stretch})
            for (Resampling resampling : {Resampling::point, Resampling::area}) {
                FunctionSource source(size.width, size.height, Gradient);
                const Samples want = AllRows(*SamplePicture(source, resampling, framing));
                for (const OrderCase& order : kOrders) {
                    if (size.height > 1000 && order.order != RowsShuffledInPieces) continue;
                    const auto sampler =
                        MakePictureSampler(size.width, size.height, resampling, framing);
                    for (const Line& line : order.order(size.width, size.height))
                        Give(*sampler, Gradient, line);
                    const Samples got = AllRows(*sampler);
                    for (int y = 0; y < kPictureHeight; ++y)
                        ASSERT_EQ(got[y], want[y])
                            << size.width << "x" << size.height << " " << NameOf(framing) << " "
                            << NameOf(resampling) << " " << order.name << " row " << y;
                }
            }
}

// The area average as its rule reads: each cell the sum of its pixels, each weighed by the part
// of it the cell covers, over the cell's whole area, rounded to nearest.
Samples AreaByTheRule(std::int32_t width, std::int32_t height, Framing framing,
                      const Colour& colour) {
    const PictureFrame frame = FramePicture(width, height, framing);
    auto overlap = [](const AxisFrame& a, int cell, std::int64_t p) {
        const std::int64_t lo = a.offset + 2 * cell * a.num;
        const std::int64_t hi = lo + 2 * a.num;
        return std::max<std::int64_t>(
            0, std::min(hi, (p + 1) * 2 * a.den) - std::max(lo, p * 2 * a.den));
    };
    // The pixels that may overlap a cell: those from its start, rounded down, to its end.
    auto from = [](const AxisFrame& a, int cell, std::int64_t length) {
        const std::int64_t lo = a.offset + 2 * cell * a.num;
        return std::clamp<std::int64_t>(lo / (2 * a.den) - 1, 0, length);
    };
    auto to = [](const AxisFrame& a, int cell, std::int64_t length) {
        const std::int64_t hi = a.offset + 2 * (cell + 1) * a.num;
        return std::clamp<std::int64_t>(hi / (2 * a.den) + 1, 0, length);
    };
    const auto area = static_cast<std::uint64_t>(4 * frame.columns.num * frame.rows.num);
    Samples samples(kPictureHeight);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            std::uint64_t sums[3] = {0, 0, 0};
            for (std::int64_t j = from(frame.rows, y, height); j < to(frame.rows, y, height); ++j) {
                const std::int64_t wy = overlap(frame.rows, y, j);
                if (wy == 0) continue;
                for (std::int64_t i = from(frame.columns, x, width);
                     i < to(frame.columns, x, width); ++i) {
                    const std::int64_t wx = overlap(frame.columns, x, i);
                    if (wx == 0) continue;
                    const Rgb c = UnpackPixel(
                        colour(static_cast<std::int32_t>(i), static_cast<std::int32_t>(j)));
                    const auto w = static_cast<std::uint64_t>(wx * wy);
                    sums[0] += w * c.red;
                    sums[1] += w * c.green;
                    sums[2] += w * c.blue;
                }
            }
            auto average = [&](std::uint64_t s) {
                return static_cast<std::int32_t>((s + area / 2) / area);
            };
            samples[y][x] = {average(sums[0]), average(sums[1]), average(sums[2])};
        }
    return samples;
}

// Sources up to the widest whose rows are summed column by column, and beyond it, where every
// row is summed across its cells instead.
TEST(PictureSampler, AreaAverageIsTheRuleWhateverTheWidth) {
    const struct {
        std::int32_t width, height;
        Framing framing;
    } cases[] = {{331, 203, Framing::fit},
                 {16384, 21, Framing::stretch},
                 {16385, 21, Framing::stretch},
                 {40000, 9, Framing::fill}};
    for (const auto& c : cases) {
        FunctionSource source(c.width, c.height, Gradient);
        const Samples want = AreaByTheRule(c.width, c.height, c.framing, Gradient);
        EXPECT_EQ(AllRows(*SamplePicture(source, Resampling::area, c.framing)), want)
            << c.width << "x" << c.height;
        const auto shuffled = MakePictureSampler(c.width, c.height, Resampling::area, c.framing);
        for (const Line& line : RowsShuffledInPieces(c.width, c.height))
            Give(*shuffled, Gradient, line);
        EXPECT_EQ(AllRows(*shuffled), want) << c.width << "x" << c.height << " shuffled";
    }
}

// A decoder may leave out what the sampler does not want: point sampling wants only the rows
// and columns it samples, the area average the rows and columns its cells cover.
TEST(PictureSampler, WantsWhatItSamples) {
    const std::int32_t w = 960;
    const std::int32_t h = 400;
    const auto point = MakePictureSampler(w, h, Resampling::point, Framing::fit);
    const std::vector<bool> sampled = SampledRows(w, h, Framing::fit);
    for (std::int32_t y = 0; y < h; ++y) EXPECT_EQ(point->WantsRow(y), sampled[y]) << y;
    int columns = 0;
    for (std::int32_t x = 0; x < w; ++x) columns += point->WantsColumn(x);
    EXPECT_EQ(columns, kPictureWidth);
    // Fill crops 160 columns each side of a 960 by 400 source.
    const auto area = MakePictureSampler(w, h, Resampling::area, Framing::fill);
    for (std::int32_t x : {0, 159, 160, 799, 800, 959})
        EXPECT_EQ(area->WantsColumn(x), x >= 160 && x < 800) << x;
    EXPECT_TRUE(area->WantsRow(0));
    EXPECT_TRUE(area->WantsRow(h - 1));
    EXPECT_FALSE(area->WantsRow(h));
    EXPECT_FALSE(area->WantsRow(-1));
}

// A bitmap is read a row at a time, 24-bit rows as stored and the others converted, and
// samples as a source of the same pixels read one by one.
TEST(PictureSampler, BitmapsSampleAsTheirPixels) {
    const std::int32_t w = 503;
    const std::int32_t h = 301;
    auto word = [](std::size_t x, std::size_t y) {
        return static_cast<std::uint32_t>((x * 7 + y) % 32 << 11 | (x ^ y) % 64 << 5 | y % 32);
    };
    auto widened = [&](std::int32_t x, std::int32_t y) {
        const std::uint32_t v = word(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
        const std::uint32_t r = v >> 11, g = v >> 5 & 63, b = v & 31;
        return (r << 3 | r >> 2) | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2) << 16;
    };
    std::vector<std::uint32_t> palette(256);
    for (std::uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010307 & 0xFFFFFF;
    auto index = [](std::size_t x, std::size_t y) {
        return static_cast<std::uint32_t>((x * 3 + y) % 256);
    };
    auto indexed = [&](std::int32_t x, std::int32_t y) {
        return testing::Colorref(
            palette[index(static_cast<std::size_t>(x), static_cast<std::size_t>(y))]);
    };
    const testing::BmpForm masked{.width = w,
                                  .height = h,
                                  .bitCount = 16,
                                  .compression = kBiBitfields,
                                  .masks = {0xF800, 0x07E0, 0x001F}};
    const testing::BmpForm paletted{.width = w, .height = -h, .bitCount = 8, .palette = palette};
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        Colour colour;
    } cases[] = {
        {"24-bit", testing::Bmp24(w, h, Gradient), Gradient},
        {"16-bit", testing::MakeBmpFile(masked, testing::PackRows(masked, word)), widened},
        {"8-bit", testing::MakeBmpFile(paletted, testing::PackRows(paletted, index)), indexed},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<DibSection> section = testing::DecoderValue(LoadBmpImage(c.file));
        ASSERT_NE(section, nullptr) << c.name;
        const DibPixelSource bitmap(*section);
        for (Framing framing : {Framing::fit, Framing::fill, Framing::stretch})
            for (Resampling resampling : {Resampling::point, Resampling::area})
                if (const FunctionSource pixels(w, h, c.colour);
                    AllRows(*SamplePicture(bitmap, resampling, framing)) !=
                    AllRows(*SamplePicture(pixels, resampling, framing)))
                    ADD_FAILURE() << c.name << " " << NameOf(framing) << " " << NameOf(resampling);
    }
}

// Two samplings fed by one read give what each gives alone.
TEST(PictureSampler, BothSinksFeedTwoSamplings) {
    const std::int32_t w = 777;
    const std::int32_t h = 333;
    FunctionSource source(w, h, Gradient);
    const auto point = MakePictureSampler(w, h, Resampling::point, Framing::fill);
    const auto area = MakePictureSampler(w, h, Resampling::area, Framing::fill);
    BothSinks both(*point, *area);
    for (const Line& line : RowsDown(w, h))
        if (both.WantsRow(line.y)) Give(both, Gradient, line);
    EXPECT_EQ(AllRows(*point), AllRows(*SamplePicture(source, Resampling::point, Framing::fill)));
    EXPECT_EQ(AllRows(*area), AllRows(*SamplePicture(source, Resampling::area, Framing::fill)));
}

}  // namespace
}  // namespace quorvel
