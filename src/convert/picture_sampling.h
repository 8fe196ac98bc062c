#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "convert/conversion_settings.h"
#include "convert/grb_reduction.h"
#include "convert/picture_format.h"
#include "convert/picture_framing.h"
#include "convert/picture_sampler.h"
#include "convert/pixel_source.h"
#include "convert/sample_rows.h"

namespace quorvel {

// The source pixel under each cell's centre, black outside the source, at the indexes
// SampleIndex forms: only the sampled pixels are kept, one per distinct column and row sampled.
class PointSampler final : public PictureSampler {
public:
    explicit PointSampler(const PictureFrame& frame);

    void Take(const PixelRun& run) override;
    bool WantsRow(std::int32_t y) const override { return Find(m_rows, y) != nullptr; }
    bool WantsColumn(std::int32_t x) const override { return Find(m_columns, x) != nullptr; }
    // Reads the sampled columns of each sampled row, a row at a time.
    void ReadFrom(const PixelSource& source) override;
    void Row(int y, RowSamples& out) override;

private:
    // A source index an axis samples and the picture indexes first to first + count - 1 that
    // take it; an axis's samples are kept in increasing order, each index once.
    struct Sample {
        std::int32_t source;
        int first;
        int count;
    };
    static std::vector<Sample> SamplesOf(const AxisFrame& axis);
    static const Sample* Find(const std::vector<Sample>& samples, std::int64_t index);

    // The pixel at px, in order, into every cell that samples it.
    void Put(const Sample& row, const Sample& column, const std::uint8_t* px, ChannelOrder order);

    PictureFrame m_frame;
    std::vector<Sample> m_columns;
    std::vector<Sample> m_rows;
    std::vector<Rgb8> m_cells;  // row by row, black where nothing was given
};

// The rows of a source under the chosen resampling and framing, read whole from it.
std::unique_ptr<SampleRows> SamplePicture(const PixelSource& source, Resampling resampling,
                                          const FrameChoice& framing);

}  // namespace quorvel
