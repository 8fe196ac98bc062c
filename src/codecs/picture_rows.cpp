/*
 * Keeps the row position and the first error for a decoder that supplies at least DecodeRow. The
 * public calls check that state, let the virtual ones do the work and move on only when it
 * succeeds. Once m_error is set it stays, and later calls return it without decoding.
 */
#include "codecs/picture_rows.h"

#include <algorithm>

#include "codecs/pixel_runs.h"

namespace quorvel {

PictureCause PictureRows::ReadRow(std::span<std::uint8_t> rgb) {
    const std::size_t bytes = static_cast<std::size_t>(m_width) * kRgbPixelBytes;
    // A buffer shorter than a row is an error that lasts, like a read past the end; no later call
    // recovers from it.
    if (m_error == PictureCause::none && (rgb.size() < bytes || m_nextRow >= m_height))
        m_error = PictureCause::badDimensions;
    if (m_error == PictureCause::none) m_error = DecodeRow(rgb.first(bytes));
    if (m_error != PictureCause::none) {
        std::fill(rgb.begin(), rgb.end(), std::uint8_t{0});
        return m_error;
    }
    ++m_nextRow;
    return PictureCause::none;
}

PictureCause PictureRows::ReadRowView(RowView& view) {
    if (m_error == PictureCause::none && m_nextRow >= m_height)
        m_error = PictureCause::badDimensions;
    if (m_error == PictureCause::none) m_error = ViewRow(view);
    if (m_error != PictureCause::none) {
        m_viewRow.assign(static_cast<std::size_t>(m_width) * kRgbPixelBytes, std::uint8_t{0});
        view = {m_viewRow.data(), ChannelOrder::rgb};
        return m_error;
    }
    ++m_nextRow;
    return PictureCause::none;
}

PictureCause PictureRows::ViewRow(RowView& view) {
    m_viewRow.resize(static_cast<std::size_t>(m_width) * kRgbPixelBytes);
    view = {m_viewRow.data(), ChannelOrder::rgb};
    return DecodeRow(m_viewRow);
}

PictureCause PictureRows::SkipRows(std::int32_t count) {
    if (m_error != PictureCause::none || count <= 0) return m_error;
    // Subtracting keeps the test from overflowing, as m_nextRow + count could for a large count.
    if (count > m_height - m_nextRow) return m_error = PictureCause::badDimensions;
    m_error = DiscardRows(count);
    if (m_error == PictureCause::none) m_nextRow += count;
    return m_error;
}

PictureCause PictureRows::DiscardRows(std::int32_t count) {
    m_scratch.resize(static_cast<std::size_t>(m_width) * kRgbPixelBytes);
    // DecodeRow is asked for the row NextRow(), so m_nextRow moves along here and is put back for
    // SkipRows to add count: from row 10 with count 5 it runs to 15, returns to 10 and ends at 15.
    const std::int32_t end = m_nextRow + count;
    while (m_nextRow < end) {
        if (const PictureCause e = DecodeRow(m_scratch); e != PictureCause::none) return e;
        ++m_nextRow;
    }
    m_nextRow = end - count;
    return PictureCause::none;
}

PictureCause PictureRows::Deliver(PixelSink& sink) {
    while (m_error == PictureCause::none && m_nextRow < m_height) {
        std::int32_t skipped = 0;
        while (m_nextRow + skipped < m_height && !sink.WantsRow(m_nextRow + skipped)) ++skipped;
        if (skipped > 0) {
            // A failed skip sets m_error, which the loop condition then sees.
            SkipRows(skipped);
            continue;
        }
        const std::int32_t y = m_nextRow;
        RowView view;
        if (ReadRowView(view) != PictureCause::none) break;
        sink.Take({0, y, 1, 0, m_width, view});
    }
    return m_error;
}

PictureCause PictureRows::Delivered(PictureCause e) {
    if (m_error == PictureCause::none) m_error = e;
    // A full delivery leaves no row unread, so a later read gives badDimensions.
    if (m_error == PictureCause::none) m_nextRow = m_height;
    return m_error;
}

Failure SourceFailure(PictureCause e, const std::error_code& ec) {
    return NoRows(e, e == PictureCause::fileError ? FileCauses::CauseFromErrno(ec.value())
                                                  : FileCauses::none);
}

}  // namespace quorvel
