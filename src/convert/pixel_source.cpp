#include "convert/pixel_source.h"

#include "convert/grb_reduction.h"

namespace quorvel {

const std::uint8_t* PixelSource::ReadRowRgb(std::int32_t x, std::int32_t y, std::int32_t count,
                                            std::span<std::uint8_t> scratch) const {
    std::uint8_t* out = scratch.data();
    for (std::int32_t i = 0; i < count; ++i, out += 3) {
        const Rgb c = UnpackPixel(Read(x + i, y));
        out[0] = static_cast<std::uint8_t>(c.red);
        out[1] = static_cast<std::uint8_t>(c.green);
        out[2] = static_cast<std::uint8_t>(c.blue);
    }
    return scratch.data();
}

}  // namespace quorvel
