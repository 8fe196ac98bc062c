#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "doc/conversion_settings.h"
#include "doc/grb_reduction.h"
#include "doc/picture_fitting.h"
#include "doc/picture_format.h"
#include "doc/picture_framing.h"

namespace quorvel {

// One picture row of 8-bit samples.
using RowSamples = std::array<Rgb, kPictureWidth>;

// The picture's samples, row by row.
class SampleRows {
public:
    virtual ~SampleRows() = default;
    // The samples of picture row y. Rows are asked for in order, 0 to 199, each once.
    virtual void Row(int y, RowSamples& out) = 0;
};

// The source pixel under each cell's centre, black outside the source: at most one read per
// picture pixel, indices formed by SampleIndex.
class PointRows final : public SampleRows {
public:
    PointRows(const PixelSource& source, const PictureFrame& frame);
    void Row(int y, RowSamples& out) override;

private:
    const PixelSource& m_source;
    PictureFrame m_frame;
    std::array<std::int64_t, kPictureWidth> m_columns;
};

// The rows of a source under the chosen resampling and framing.
std::unique_ptr<SampleRows> SamplePicture(const PixelSource& source, Resampling resampling,
                                          Framing framing);

}  // namespace quorvel
