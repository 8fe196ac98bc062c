#pragma once

#include <cstdint>
#include <vector>

#include "codecs/picture_rows.h"
#include "convert/pixel_source.h"

namespace quorvel {

// A decoder's rows as the fitting's pixel source. The fitting reads the rows it samples in
// order, top to bottom, so one row is held: a read of a later row skips the rows between, and a
// read of an earlier one (which the fitting never makes) fails. The first decoding error stops
// the reading; every read after it gives black, and Error() tells the caller to throw the
// result away.
class StreamedPixelSource final : public PixelSource {
public:
    explicit StreamedPixelSource(PictureRows& rows);

    std::int32_t Width() const override { return m_rows.Width(); }
    std::int32_t Height() const override { return m_rows.Height(); }
    std::uint32_t Read(std::int32_t x, std::int32_t y) const override;
    const std::uint8_t* ReadRowRgb(std::int32_t x, std::int32_t y, std::int32_t count,
                                   std::span<std::uint8_t> scratch) const override;
    RowView ReadRowView(std::int32_t x, std::int32_t y, std::int32_t count,
                        std::span<std::uint8_t> scratch) const override;

    PictureCause Error() const { return m_error; }

private:
    bool MoveTo(std::int32_t y) const;

    PictureRows& m_rows;
    mutable RowView m_row;  // row m_rowNumber, as the decoder holds it
    mutable std::int32_t m_rowNumber = -1;
    mutable PictureCause m_error = PictureCause::none;
};

}  // namespace quorvel
