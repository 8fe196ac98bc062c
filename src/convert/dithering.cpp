/*
 * Picks and builds the row reducer that turns sampled colours into GRB words, and holds the two
 * reducers that work directly on 8-bit channel values. The other kinds come from the error
 * diffusion and ordered dither factories, which also need a tone scale. A diffusing reducer keeps
 * error between calls, so one reducer serves one picture and must be given its rows once each,
 * from row 0 downwards.
 */
#include "convert/dithering.h"

#include "convert/error_diffusion.h"
#include "convert/ordered_dither.h"
#include "platform/byte_order.h"

namespace quorvel {

namespace {

class PlainReduction final : public RowReducer {
public:
    void Reduce(int y, const RowSamples& samples, PictureBytes picture) override {
        for (int x = 0; x < kPictureWidth; ++x)
            StoreLe16(picture.data() + PictureWordOffset(x, y), Quantise(samples[x]));
    }
};

// The default diffusion: serpentine Sierra Lite in 8-bit integers, each error the clamped value
// less its plain reduction widened back, the remainder of the halving dropped.
class SierraLiteReduction final : public RowReducer {
public:
    void Reduce(int y, const RowSamples& samples, PictureBytes picture) override {
        ErrorRow& current = m_errors[y % 2];
        ErrorRow& next = m_errors[1 - y % 2];
        // The two rows swap roles with y, so this one still holds the errors row y - 1 used up;
        // left in place, they would be added again in row y + 1.
        next.fill({});
        const int direction = y % 2 == 0 ? 1 : -1;
        int x = direction > 0 ? 0 : kPictureWidth - 1;
        for (int i = 0; i < kPictureWidth; ++i, x += direction) {
            const Rgb c = DiffuseSierraLite(samples[x], current, next, x, direction);
            StoreLe16(picture.data() + PictureWordOffset(x, y), Quantise(c));
        }
    }

private:
    using ErrorRow = SierraLiteRow;
    std::array<ErrorRow, 2> m_errors{};
};

}  // namespace

std::unique_ptr<RowReducer> MakeRowReducer(Dithering dithering, bool linearLight, bool diffusion) {
    if (!diffusion) return std::make_unique<PlainReduction>();
    const ToneScale& scale = linearLight ? LinearToneScale() : SrgbToneScale();
    switch (dithering) {
        case Dithering::sierraLite:
            // Only the sRGB case takes the integer class. It drops the remainders of its halving,
            // while the kernel form hands them to its rest tap, so swapping one for the other
            // changes the picture.
            if (!linearLight) return std::make_unique<SierraLiteReduction>();
            return MakeErrorDiffusion(kSierraLiteKernel, scale);
        case Dithering::floydSteinberg: return MakeErrorDiffusion(kFloydSteinbergKernel, scale);
        case Dithering::atkinson: return MakeErrorDiffusion(kAtkinsonKernel, scale);
        case Dithering::ordered: return MakeOrderedDither(scale);
        case Dithering::none: break;
    }
    return std::make_unique<PlainReduction>();
}

}  // namespace quorvel
