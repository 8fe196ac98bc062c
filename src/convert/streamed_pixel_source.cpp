/*
 * Serves pixel reads from a decoder that only moves forward, holding one row at a time. Each read
 * goes through MoveTo, which brings the wanted row in or records the first error; from then on
 * reads yield black.
 */
#include "convert/streamed_pixel_source.h"

#include <algorithm>

namespace quorvel {

StreamedPixelSource::StreamedPixelSource(PictureRows& rows) : m_rows(rows) {}

bool StreamedPixelSource::MoveTo(std::int32_t y) const {
    if (m_error != PictureCause::none) return false;
    // Repeated reads of the held row cost no decoding.
    if (y == m_rowNumber) return true;
    if (y < m_rowNumber || y < m_rows.NextRow()) {
        m_error = PictureCause::badDimensions;
        return false;
    }
    // With NextRow() at 5, a read of row 9 skips 4 rows first.
    m_error = m_rows.SkipRows(y - m_rows.NextRow());
    if (m_error == PictureCause::none) m_error = m_rows.ReadRowView(m_row);
    // Set even after a failure, which does no harm because m_error is tested before the row
    // number.
    m_rowNumber = y;
    return m_error == PictureCause::none;
}

std::uint32_t StreamedPixelSource::Read(std::int32_t x, std::int32_t y) const {
    if (!MoveTo(y)) return 0;
    const std::uint8_t* p = m_row.bytes + static_cast<std::size_t>(x) * kRgbPixelBytes;
    const bool bgr = m_row.order == ChannelOrder::bgr;
    return std::uint32_t{p[bgr ? 2 : 0]} | std::uint32_t{p[1]} << 8 |
           std::uint32_t{p[bgr ? 0 : 2]} << 16;
}

const std::uint8_t* StreamedPixelSource::ReadRowRgb(std::int32_t x, std::int32_t y,
                                                    std::int32_t count,
                                                    std::span<std::uint8_t> scratch) const {
    const RowView view = ReadRowView(x, y, count, scratch);
    // Black rows after an error come back in scratch marked rgb and leave here, so the loop below
    // turns only the decoder's own bytes.
    if (view.order == ChannelOrder::rgb) return view.bytes;
    const std::size_t bytes = static_cast<std::size_t>(count) * kRgbPixelBytes;
    for (std::size_t i = 0; i < bytes; i += kRgbPixelBytes) {
        scratch[i] = view.bytes[i + 2];
        scratch[i + 1] = view.bytes[i + 1];
        scratch[i + 2] = view.bytes[i];
    }
    return scratch.data();
}

RowView StreamedPixelSource::ReadRowView(std::int32_t x, std::int32_t y, std::int32_t count,
                                         std::span<std::uint8_t> scratch) const {
    if (MoveTo(y)) return {m_row.bytes + static_cast<std::size_t>(x) * kRgbPixelBytes, m_row.order};
    std::fill_n(scratch.data(), static_cast<std::size_t>(count) * kRgbPixelBytes, std::uint8_t{0});
    return {scratch.data(), ChannelOrder::rgb};
}

}  // namespace quorvel
