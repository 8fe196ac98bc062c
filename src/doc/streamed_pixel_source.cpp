/*
 * Serves pixel reads from a decoder that only runs forward, holding one row at a time. Both
 * readers go through MoveTo; its first error sticks, and from then on pixels come back black.
 */
#include "doc/streamed_pixel_source.h"

#include <algorithm>

namespace quorvel {

StreamedPixelSource::StreamedPixelSource(PictureRows& rows)
    : m_rows(rows), m_row(static_cast<std::size_t>(rows.Width()) * kRgbPixelBytes) {}

bool StreamedPixelSource::MoveTo(std::int32_t y) const {
    if (m_error != DibError::none) return false;
    if (y == m_rowNumber) return true;
    // Passed rows are gone: with row 5 held, row 5 can be read again but row 4 fails.
    if (y < m_rowNumber || y < m_rows.NextRow()) {
        m_error = DibError::badDimensions;
        return false;
    }
    // With NextRow() at 6, asking for row 9 skips 3 rows, 6 to 8, and reads the one after.
    m_error = m_rows.SkipRows(y - m_rows.NextRow());
    if (m_error == DibError::none) m_error = m_rows.ReadRow(m_row);
    m_rowNumber = y;
    return m_error == DibError::none;
}

std::uint32_t StreamedPixelSource::Read(std::int32_t x, std::int32_t y) const {
    if (!MoveTo(y)) return 0;
    const std::uint8_t* p = &m_row[static_cast<std::size_t>(x) * kRgbPixelBytes];
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
}

const std::uint8_t* StreamedPixelSource::ReadRowRgb(std::int32_t x, std::int32_t y,
                                                    std::int32_t count,
                                                    std::span<std::uint8_t> scratch) const {
    if (MoveTo(y)) return &m_row[static_cast<std::size_t>(x) * kRgbPixelBytes];
    std::fill_n(scratch.data(), static_cast<std::size_t>(count) * kRgbPixelBytes, std::uint8_t{0});
    return scratch.data();
}

}  // namespace quorvel
