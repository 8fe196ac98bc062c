/*
 * Builds the two tone scales and finds the level that suits a tone. Each scale is made on first
 * use and shared from then on.
 */
#include "convert/tone_scale.h"

#include <algorithm>

#include "convert/srgb_linear.h"

namespace quorvel {

namespace {

// 257 widens an 8-bit value to 16 bits exactly: 255 becomes 65535.
constexpr std::int32_t kSrgbWiden = 257;

// toneOf must rise with its argument, or the level tables would not be in the order the searches
// need.
template <typename ToneOf>
ToneScale MakeScale(ToneOf toneOf) {
    ToneScale s{};
    for (int v = 0; v < 256; ++v) s.sample[v] = toneOf(v);
    for (int k = 0; k < kFiveBitLevels; ++k) s.fiveBit[k] = toneOf(FiveBitLevelValue(k));
    for (int k = 0; k < kSixBitLevels; ++k) s.sixBit[k] = toneOf(SixBitLevelValue(k));
    return s;
}

}  // namespace

const ToneScale& SrgbToneScale() {
    static const ToneScale scale = MakeScale([](int v) { return v * kSrgbWiden; });
    return scale;
}

const ToneScale& LinearToneScale() {
    static const ToneScale scale = MakeScale([](int v) { return kSrgbToLinear[v]; });
    return scale;
}

int LevelAtOrBelow(std::span<const std::int32_t> levels, std::int32_t tone) {
    // Starting at the second level keeps the result at 0 or above, even for a tone under the
    // lowest level.
    const auto above = std::upper_bound(levels.begin() + 1, levels.end(), tone);
    return static_cast<int>(above - levels.begin()) - 1;
}

int NearestLevel(std::span<const std::int32_t> levels, std::int32_t tone) {
    const int below = LevelAtOrBelow(levels, tone);
    // Compares doubled values to avoid halves: between levels 0 and 257, tone 128 stays down and
    // 129 goes up.
    if (below + 1 < static_cast<int>(levels.size()) &&
        2 * static_cast<std::int64_t>(tone) > std::int64_t{levels[below]} + levels[below + 1])
        return below + 1;
    return below;
}

}  // namespace quorvel
