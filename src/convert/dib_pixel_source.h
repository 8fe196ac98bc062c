#pragma once

#include "convert/pixel_source.h"
#include "platform/dib_section.h"

namespace quorvel {

// A DIB section as a pixel source, through the platform's pixel read.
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

private:
    const DibSection& m_bitmap;
    BitmapDescription m_description;
};

}  // namespace quorvel
