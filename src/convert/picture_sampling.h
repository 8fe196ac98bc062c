#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "convert/conversion_settings.h"
#include "convert/grb_reduction.h"
#include "convert/picture_format.h"
#include "convert/picture_framing.h"
#include "convert/pixel_source.h"
#include "convert/sample_rows.h"

namespace quorvel {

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
