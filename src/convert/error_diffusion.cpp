/*
 * Reduces rows to GRB words by error diffusion for whichever kernel and tone scale it is given.
 * Each channel's tone plus its carried error is matched to a level, and the difference is added to
 * entries of a small ring of error rows for pixels not yet visited. The ring is indexed by y, so
 * rows must arrive in order from 0, and a new picture needs a new reducer.
 */
#include "convert/error_diffusion.h"

#include <algorithm>
#include <array>

#include "platform/byte_order.h"

namespace quorvel {

namespace {

// The rest ahead: 7/16 for Floyd-Steinberg, 2/4 for Sierra Lite.
constexpr std::array kFloydSteinbergTaps = {DiffusionTap{-1, 1, 3}, DiffusionTap{0, 1, 5},
                                            DiffusionTap{1, 1, 1}};
// Six shares of one eighth and no rest tap: an error of 80 passes on six times 10 and the other 20
// is dropped.
constexpr std::array kAtkinsonTaps = {DiffusionTap{1, 0, 1},  DiffusionTap{2, 0, 1},
                                      DiffusionTap{-1, 1, 1}, DiffusionTap{0, 1, 1},
                                      DiffusionTap{1, 1, 1},  DiffusionTap{0, 2, 1}};
constexpr std::array kSierraLiteTaps = {DiffusionTap{0, 1, 1}, DiffusionTap{-1, 1, 1}};
constexpr RestTap kAhead{1, 0};

constexpr std::int32_t kToneWhite = 65535;

class ErrorDiffusion final : public RowReducer {
public:
    ErrorDiffusion(const DiffusionKernel& kernel, const ToneScale& scale)
        : m_kernel(kernel), m_scale(scale) {}

    void Reduce(int y, const RowSamples& samples, PictureBytes picture) override {
        ErrorRow& current = m_errors[y % kRows];
        // Even rows run left to right and odd rows right to left; the taps' ahead is multiplied by
        // this, so the kernel is mirrored along with the scan.
        const int direction = y % 2 == 0 ? 1 : -1;
        int x = direction > 0 ? 0 : kPictureWidth - 1;
        for (int i = 0; i < kPictureWidth; ++i, x += direction) {
            const Rgb& c = samples[x];
            const Rgb& carried = current[x + kReach];
            const int red = Reduce(c.red, carried.red, m_scale.fiveBit, &Rgb::red, y, x, direction);
            const int green =
                Reduce(c.green, carried.green, m_scale.sixBit, &Rgb::green, y, x, direction);
            const int blue =
                Reduce(c.blue, carried.blue, m_scale.fiveBit, &Rgb::blue, y, x, direction);
            StoreLe16(picture.data() + PictureWordOffset(x, y), GrbWord(red, green, blue));
        }
        // This row's entries serve the row kRows further down next.
        current.fill({});
    }

private:
    // Errors travel at most kReach columns and rows; each row has guard entries either side.
    static constexpr int kReach = 2;
    // The row in hand and the two a tap can reach below it. A kernel reaching further down would
    // wrap round onto a row still in use.
    static constexpr int kRows = kReach + 1;
    using ErrorRow = std::array<Rgb, kPictureWidth + 2 * kReach>;

    // One channel of pixel (x, y): its level, after spreading the error.
    int Reduce(std::int32_t sample, std::int32_t carried, std::span<const std::int32_t> levels,
               std::int32_t Rgb::*channel, int y, int x, int direction) {
        // The clamp comes before the level is chosen, so error beyond black or white is discarded
        // here and does not build up across flat areas.
        const std::int32_t tone = std::clamp(m_scale.sample[sample] + carried, 0, kToneWhite);
        const int level = NearestLevel(levels, tone);
        const std::int32_t error = tone - levels[level];
        std::int32_t passed = 0;
        for (const DiffusionTap& tap : m_kernel.taps) {
            // The division truncates towards zero. With Floyd-Steinberg an error of 100 gives
            // shares of 18, 31 and 6, 55 in all, and the rest tap below takes 45, so the whole 100
            // is passed on.
            const std::int32_t share = error * tap.weight / m_kernel.divisor;
            Target(tap.ahead, tap.below, y, x, direction).*channel += share;
            passed += share;
        }
        if (m_kernel.rest)
            Target(m_kernel.rest->ahead, m_kernel.rest->below, y, x, direction).*channel +=
                error - passed;
        return level;
    }

    // At x = 319 going right, two columns ahead is index 323, the last guard entry; at x = 0 going
    // left it is index 0. Shares landing in guard entries are never read and vanish when the row
    // is cleared.
    Rgb& Target(int ahead, int below, int y, int x, int direction) {
        return m_errors[(y + below) % kRows][x + ahead * direction + kReach];
    }

    // Both are held by reference, so the kernel, the taps it spans and the scale must outlive the
    // reducer.
    const DiffusionKernel& m_kernel;
    const ToneScale& m_scale;
    std::array<ErrorRow, kRows> m_errors{};
};

}  // namespace

const DiffusionKernel kFloydSteinbergKernel{kFloydSteinbergTaps, 16, kAhead};
const DiffusionKernel kAtkinsonKernel{kAtkinsonTaps, 8, std::nullopt};
const DiffusionKernel kSierraLiteKernel{kSierraLiteTaps, 4, kAhead};

std::unique_ptr<RowReducer> MakeErrorDiffusion(const DiffusionKernel& kernel,
                                               const ToneScale& scale) {
    return std::make_unique<ErrorDiffusion>(kernel, scale);
}

}  // namespace quorvel
