/*
 * Supplies the default bulk reads of a pixel source by calling Read once per pixel, for sources
 * without a faster way.
 */
#include "convert/pixel_source.h"

#include "convert/grb_reduction.h"

namespace quorvel {

namespace {

// The read pixel's three bytes at out; the place after them.
std::uint8_t* PutRgb(std::uint8_t* out, std::uint32_t pixel) {
    const Rgb c = UnpackPixel(pixel);
    out[0] = static_cast<std::uint8_t>(c.red);
    out[1] = static_cast<std::uint8_t>(c.green);
    out[2] = static_cast<std::uint8_t>(c.blue);
    return out + 3;
}

}  // namespace

// Always fills scratch and returns its start, so the result lasts only as long as the caller's
// buffer.
const std::uint8_t* PixelSource::ReadRowRgb(std::int32_t x, std::int32_t y, std::int32_t count,
                                            std::span<std::uint8_t> scratch) const {
    std::uint8_t* out = scratch.data();
    for (std::int32_t i = 0; i < count; ++i) out = PutRgb(out, Read(x + i, y));
    return scratch.data();
}

// Output follows the order of columns, so the pixel at columns[i] lands at rgb[3 * i].
void PixelSource::ReadPixelsRgb(std::int32_t y, std::span<const std::int32_t> columns,
                                std::span<std::uint8_t> rgb) const {
    std::uint8_t* out = rgb.data();
    for (const std::int32_t x : columns) out = PutRgb(out, Read(x, y));
}

}  // namespace quorvel
