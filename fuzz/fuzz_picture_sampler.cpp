#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "convert/picture_sampler.h"
#include "convert/picture_sampling.h"

// The bytes choose a picture's size, sampling and framing, then the runs its pixels come in:
// any start, any step, any length, any channel order, strays outside the picture, runs the
// samplers say they do not want left out. Whatever the order, the samples must be those of the
// rows read top to bottom; a difference stops the fuzzer.
namespace {

using namespace quorvel;

// The input read a byte at a time, zeros once it runs out.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_at >= m_size; }
    std::uint8_t Next() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::uint16_t Next16() { return static_cast<std::uint16_t>(Next() | Next() << 8); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

std::uint32_t Colour(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^
                      static_cast<std::uint32_t>(y) * 0x85EBCA77u ^ seed;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    // Flat patches now and then, so that cells of one colour come up too.
    return (seed & 1) && ((x / 7 + y / 5) & 1) ? seed >> 8 & 0xFFFFFF : h & 0xFFFFFF;
}

class HashSource final : public PixelSource {
public:
    HashSource(std::int32_t width, std::int32_t height, std::uint32_t seed)
        : m_width(width), m_height(height), m_seed(seed) {}
    std::int32_t Width() const override { return m_width; }
    std::int32_t Height() const override { return m_height; }
    std::uint32_t Read(std::int32_t x, std::int32_t y) const override {
        return Colour(x, y, m_seed);
    }

private:
    std::int32_t m_width;
    std::int32_t m_height;
    std::uint32_t m_seed;
};

// At most this many pixels, so that each input runs quickly.
constexpr std::int64_t kMaxPixels = 30000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    const std::int32_t width = 1 + in.Next16() % 2000;
    const std::int32_t height = 1 + static_cast<std::int32_t>(in.Next16() % 2000);
    if (std::int64_t{width} * height > kMaxPixels) return 0;
    const Resampling resampling = in.Next() & 1 ? Resampling::area : Resampling::point;
    const std::uint8_t framingByte = in.Next();
    const Framing framing = framingByte % 3 == 0
                                ? Framing::fit
                                : (framingByte % 3 == 1 ? Framing::fill : Framing::stretch);
    const std::uint32_t seed = in.Next16() | static_cast<std::uint32_t>(in.Next16()) << 16;
    // The framing byte's rest picks a pixel aspect and a fill's focus, from the top-left corner
    // (0) past the centre to beyond the bottom-right one.
    constexpr PixelAspect kAspects[] = {kSquarePixels, kMonitorPixels, {2, 1}, {1, 4}, {999, 1000}};
    const PixelAspect aspect = kAspects[framingByte / 3 % std::size(kAspects)];
    const std::int32_t step = framingByte / 15;  // 0 to 17
    const FramingFocus focus{step * kFocusUnit / 16, (17 - step) * kFocusUnit / 16};
    const FrameChoice choice{framing, aspect, focus};

    const HashSource source(width, height, seed);
    const std::unique_ptr<SampleRows> want = SamplePicture(source, resampling, choice);
    const std::unique_ptr<PictureSampler> sampler =
        MakePictureSampler(width, height, resampling, choice);
    // Half the time a second sampling shares the read, as the readout does.
    const std::unique_ptr<PictureSampler> other =
        MakePictureSampler(width, height, Resampling::area, choice);
    BothSinks both(*sampler, *other);
    PixelSink& sink = seed & 2 ? static_cast<PixelSink&>(both) : *sampler;

    std::vector<bool> given(static_cast<std::size_t>(width) * height, false);
    std::vector<std::uint8_t> bytes;
    auto give = [&](std::int32_t x, std::int32_t y, std::int32_t sx, std::int32_t sy,
                    std::int32_t count, ChannelOrder order) {
        bytes.resize(3 * static_cast<std::size_t>(count));
        const bool bgr = order == ChannelOrder::bgr;
        for (std::int32_t k = 0; k < count; ++k) {
            const std::uint32_t v = Colour(x + k * sx, y + k * sy, seed);
            bytes[3 * k + (bgr ? 2 : 0)] = static_cast<std::uint8_t>(v);
            bytes[3 * k + 1] = static_cast<std::uint8_t>(v >> 8);
            bytes[3 * k + (bgr ? 0 : 2)] = static_cast<std::uint8_t>(v >> 16);
        }
        sink.Take({x, y, sx, sy, count, {bytes.data(), order}});
    };
    auto inside = [&](std::int32_t x, std::int32_t y) {
        return x >= 0 && y >= 0 && x < width && y < height;
    };
    // Runs the input draws: from a pixel not given yet, on while the pixels are new.
    while (!in.Empty()) {
        const std::int32_t x = in.Next16() % width;
        const std::int32_t y = in.Next16() % height;
        const std::uint8_t steps = in.Next();
        const std::int32_t sx = steps % 7 - 3;
        const std::int32_t sy = steps / 7 % 7 - 3;
        const std::int32_t most = 1 + in.Next16();
        const ChannelOrder order = steps & 0x80 ? ChannelOrder::bgr : ChannelOrder::rgb;
        if (const std::uint8_t stray = in.Next(); stray % 16 == 0) {
            // A stray wholly outside the picture, above, below, left or right of it, passed over.
            const std::int32_t count = std::min(most, width + height);
            switch (stray / 16 % 4) {
                case 0: give(x - width, -1 - y % 3, sx, 0, count, order); break;
                case 1: give(x, height + y % 3, 1, 0, count, order); break;
                case 2: give(-1 - x % 3, y - height, 0, 1, count, order); break;
                default: give(width + x % 3, y, sx < 0 ? -sx : sx, sy, count, order); break;
            }
            continue;
        }
        std::int32_t count = 0;
        while (count < most) {
            const std::int32_t px = x + count * sx;
            const std::int32_t py = y + count * sy;
            if (!inside(px, py) || given[static_cast<std::size_t>(py) * width + px]) break;
            given[static_cast<std::size_t>(py) * width + px] = true;
            ++count;
            if (sx == 0 && sy == 0) break;
        }
        if (count == 0) continue;
        // A decoder may leave out a row or a column the sink does not want.
        const bool unwanted = (sy == 0 && !sink.WantsRow(y)) || (sx == 0 && !sink.WantsColumn(x));
        if (unwanted && (steps & 0x40)) continue;
        give(x, y, sx, sy, count, order);
    }
    // The rest in rows, right to left or left to right.
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width;) {
            if (given[static_cast<std::size_t>(y) * width + x]) {
                ++x;
                continue;
            }
            std::int32_t end = x;
            while (end < width && !given[static_cast<std::size_t>(y) * width + end]) ++end;
            if (y % 2)
                give(end - 1, y, -1, 0, end - x, ChannelOrder::bgr);
            else
                give(x, y, 1, 0, end - x, ChannelOrder::rgb);
            x = end;
        }

    const std::unique_ptr<SampleRows> wantOther = SamplePicture(source, Resampling::area, choice);
    RowSamples got;
    RowSamples expected;
    for (int row = 0; row < kPictureHeight; ++row) {
        sampler->Row(row, got);
        want->Row(row, expected);
        if (got != expected) __builtin_trap();
        if (&sink != &both) continue;
        other->Row(row, got);
        wantOther->Row(row, expected);
        if (got != expected) __builtin_trap();
    }
    return 0;
}
