#include "convert/ordered_dither.h"

#include <array>

#include "platform/byte_order.h"

namespace quorvel {

namespace {

constexpr int kMatrixSide = 8;
using BayerMatrix = std::array<std::array<int, kMatrixSide>, kMatrixSide>;

// Each doubling puts four copies of the matrix side by side, scaled by four and offset as the
// 2 by 2 matrix (0 2 / 3 1) orders them.
constexpr BayerMatrix MakeBayer() {
    constexpr int kBase[2][2] = {{0, 2}, {3, 1}};
    BayerMatrix m{};
    for (int side = 1; side < kMatrixSide; side *= 2)
        for (int y = 2 * side - 1; y >= 0; --y)
            for (int x = 2 * side - 1; x >= 0; --x)
                m[y][x] = 4 * m[y % side][x % side] + kBase[y / side][x / side];
    return m;
}

constexpr BayerMatrix kBayer = MakeBayer();

// Twice the matrix entry plus one, out of twice the entries' count: thresholds at the middle of
// each of 64 equal steps.
constexpr std::int64_t kThresholdScale = 2 * kMatrixSide * kMatrixSide;

int Threshold(std::span<const std::int32_t> levels, std::int32_t tone, int entry) {
    const int below = LevelAtOrBelow(levels, tone);
    if (below + 1 == static_cast<int>(levels.size())) return below;
    const std::int64_t into = tone - levels[below];
    const std::int64_t gap = levels[below + 1] - levels[below];
    return into * kThresholdScale > (2 * entry + 1) * gap ? below + 1 : below;
}

class OrderedDither final : public RowReducer {
public:
    explicit OrderedDither(const ToneScale& scale) : m_scale(scale) {}

    void Reduce(int y, const RowSamples& samples, PictureBytes picture) override {
        for (int x = 0; x < kPictureWidth; ++x) {
            const int entry = kBayer[y % kMatrixSide][x % kMatrixSide];
            const Rgb& c = samples[x];
            const int red = Threshold(m_scale.fiveBit, m_scale.sample[c.red], entry);
            const int green = Threshold(m_scale.sixBit, m_scale.sample[c.green], entry);
            const int blue = Threshold(m_scale.fiveBit, m_scale.sample[c.blue], entry);
            StoreLe16(picture.data() + PictureWordOffset(x, y), GrbWord(red, green, blue));
        }
    }

private:
    const ToneScale& m_scale;
};

}  // namespace

std::unique_ptr<RowReducer> MakeOrderedDither(const ToneScale& scale) {
    return std::make_unique<OrderedDither>(scale);
}

}  // namespace quorvel
