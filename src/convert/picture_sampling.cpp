#include "convert/picture_sampling.h"

#include "convert/area_resampling.h"

namespace quorvel {

PointRows::PointRows(const PixelSource& source, const PictureFrame& frame)
    : m_source(source), m_frame(frame) {
    for (int x = 0; x < kPictureWidth; ++x) m_columns[x] = SampleIndex(frame.columns, x);
}

void PointRows::Row(int y, RowSamples& out) {
    const std::int64_t ry = SampleIndex(m_frame.rows, y);
    const bool rowInside = InsideSource(m_frame.rows, ry);
    for (int x = 0; x < kPictureWidth; ++x) {
        const std::int64_t rx = m_columns[x];
        out[x] = rowInside && InsideSource(m_frame.columns, rx)
                     ? UnpackPixel(m_source.Read(static_cast<std::int32_t>(rx),
                                                 static_cast<std::int32_t>(ry)))
                     : Rgb{0, 0, 0};
    }
}

std::unique_ptr<SampleRows> SamplePicture(const PixelSource& source, Resampling resampling,
                                          Framing framing) {
    const PictureFrame frame = FramePicture(source.Width(), source.Height(), framing);
    if (resampling == Resampling::area && AreaRows::Averages(frame))
        return std::make_unique<AreaRows>(source, frame);
    return std::make_unique<PointRows>(source, frame);
}

}  // namespace quorvel
