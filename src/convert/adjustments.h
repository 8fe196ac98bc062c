#pragma once

#include <array>
#include <cstdint>

#include "convert/conversion_settings.h"
#include "convert/picture_framing.h"
#include "convert/sample_rows.h"

namespace quorvel {

// The adjustments of 8-bit samples, made on the sRGB-encoded values as they stand, in this
// order: gamma, then brightness and contrast as one straight line through mid-grey, then
// saturation about each sample's luma. The encoded values are what the eye sees as even steps,
// so a step of brightness or contrast looks the same in the shadows as in the highlights, and
// what the reduction's levels are spaced by. Gamma comes first because it reshapes the source's
// own tones; saturation comes last so that it works on the tones the picture will have and 0
// gives grey whatever the others are. Every step is integer arithmetic over a table made once,
// so every machine gives the same bytes; neutral values give every sample back unchanged.
class SampleAdjuster {
public:
    explicit SampleAdjuster(const Adjustments& adjustments);

    // A channel's value after gamma, brightness and contrast.
    std::int32_t Tone(std::int32_t value) const { return m_tone[value]; }
    // A sample after all four.
    Rgb Adjust(const Rgb& sample) const;

private:
    std::array<std::int32_t, 256> m_tone;
    int m_saturation;
};

// The gamma curve in 1/200ths of a value: 51000 * (v / 255) ^ (100 / gamma), rounded, for each
// 8-bit value v, worked out in basic double arithmetic alone (no library power) so that it is
// the same everywhere. Gamma 100 gives 200 * v.
std::array<std::int32_t, 256> GammaCurve(int gamma);

// The rows of another, each sample that shows the source adjusted; the margins (the samples
// outside the source, by the margin rule) kept as they are.
class AdjustedRows final : public SampleRows {
public:
    AdjustedRows(SampleRows& rows, const Adjustments& adjustments, const PictureFrame& frame);
    void Row(int y, RowSamples& out) override;

private:
    SampleRows& m_rows;
    SampleAdjuster m_adjuster;
    std::array<bool, kPictureWidth> m_columnInside;
    std::array<bool, kPictureHeight> m_rowInside;
};

}  // namespace quorvel
