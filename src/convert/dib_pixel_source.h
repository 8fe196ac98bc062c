#pragma once

#include "convert/pixel_source.h"
#include "platform/dib_section.h"

namespace quorvel {

// A DIB section as a pixel source, read a row (or the sampled pixels of one) at a time.
class DibPixelSource : public PixelSource {
public:
    explicit DibPixelSource(const DibSection& bitmap)
        : m_bitmap(bitmap), m_description(bitmap.Describe()) {}
    std::int32_t Width() const override { return m_description.bmWidth; }
    std::int32_t Height() const override { return m_description.bmHeight; }
    std::uint32_t Read(std::int32_t x, std::int32_t y) const override {
        return m_bitmap.GetPixel(x, y);
    }
    const std::uint8_t* ReadRowRgb(std::int32_t x, std::int32_t y, std::int32_t count,
                                   std::span<std::uint8_t> scratch) const override {
        m_bitmap.GetPixelRowRgb(x, y, count, scratch);
        return scratch.data();
    }
    // A 24-bit row is given as stored, blue first, with no copy.
    RowView ReadRowView(std::int32_t x, std::int32_t y, std::int32_t count,
                        std::span<std::uint8_t> scratch) const override {
        const std::uint8_t* line = m_bitmap.StoredRow(y);
        if (line && m_bitmap.Format().kind == DibPixelKind::rgb24)
            return {line + static_cast<std::size_t>(x) * kRgbPixelBytes, ChannelOrder::bgr};
        return {ReadRowRgb(x, y, count, scratch), ChannelOrder::rgb};
    }
    void ReadPixelsRgb(std::int32_t y, std::span<const std::int32_t> columns,
                       std::span<std::uint8_t> rgb) const override {
        m_bitmap.GetPixelsRgb(y, columns, rgb);
    }

private:
    const DibSection& m_bitmap;
    BitmapDescription m_description;
};

}  // namespace quorvel
