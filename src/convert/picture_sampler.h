#pragma once

#include <cstdint>
#include <memory>

#include "codecs/pixel_runs.h"
#include "convert/conversion_settings.h"
#include "convert/picture_framing.h"
#include "convert/pixel_source.h"
#include "convert/sample_rows.h"

namespace quorvel {

// The picture's samples made from a source's pixels given in any order, keeping only what the
// 320 by 200 picture needs: the source pixel each cell samples, or each cell's running sums.
// Each pixel wanted must be given once (as a PixelSink has it); the samples do not depend on the
// order. Pixels given outside the source are passed over. Once every wanted pixel is in, Row
// gives the samples of any picture row.
class PictureSampler : public PixelSink, public SampleRows {
public:
    // Gives the sampler every pixel it wants of a source of the frame's size: the rows it
    // wants top to bottom, each read as a row (a span of it, or the columns it samples).
    virtual void ReadFrom(const PixelSource& source) = 0;

protected:
    // The part of run that lies inside a width by height source; a count of 0 when none does.
    static PixelRun Inside(const PixelRun& run, std::int64_t width, std::int64_t height);
};

// The sampler of a width by height source under the resampling and framing; a source whose
// cells cannot be averaged exactly is sampled by points.
std::unique_ptr<PictureSampler> MakePictureSampler(std::int32_t width, std::int32_t height,
                                                   Resampling resampling,
                                                   const FrameChoice& framing);

// Gives every run to two sinks, for two samplings of one read: each run either wants.
class BothSinks final : public PixelSink {
public:
    BothSinks(PixelSink& first, PixelSink& second) : m_first(first), m_second(second) {}
    void Take(const PixelRun& run) override {
        m_first.Take(run);
        m_second.Take(run);
    }
    bool WantsRow(std::int32_t y) const override {
        return m_first.WantsRow(y) || m_second.WantsRow(y);
    }
    bool WantsColumn(std::int32_t x) const override {
        return m_first.WantsColumn(x) || m_second.WantsColumn(x);
    }

private:
    PixelSink& m_first;
    PixelSink& m_second;
};

}  // namespace quorvel
