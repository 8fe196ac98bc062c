/*
 * Decodes a picture file held in memory into one RGB buffer through the row reader, so that tests
 * can compare single pixels. A failure is kept in error rather than thrown.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "codecs/picture_decoder.h"
#include "support/decoder_value.h"

namespace quorvel::testing {

// A picture file decoded whole by reading its rows top to bottom, as a row reader reads them.
struct DecodedPicture {
    PictureCause error = PictureCause::none;
    std::int32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    // Three bytes a pixel: at width 320, pixel (5, 2) starts at (2 * 320 + 5) * 3 = 1935.
    // Coordinates are not checked.
    std::array<int, 3> At(int x, int y) const {
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[at], rgb[at + 1], rgb[at + 2]};
    }
};

inline DecodedPicture DecodeInRows(const std::vector<std::uint8_t>& file,
                                   DecodeRequest request = {}) {
    DecodedPicture d;
    auto rows =
        DecoderValue(OpenPictureRows(std::make_unique<MemorySource>(file), request), &d.error);
    // The cause is already in d.error; the size stays 0.
    if (!rows) return d;
    d.width = rows->Width();
    d.height = rows->Height();
    d.rgb.resize(static_cast<std::size_t>(d.width) * d.height * 3);
    // Stops at the first failing row, leaving the rest zero.
    for (std::int32_t y = 0; y < d.height && d.error == PictureCause::none; ++y)
        d.error =
            rows->ReadRow(std::span(d.rgb).subspan(static_cast<std::size_t>(y) * d.width * 3));
    return d;
}

}  // namespace quorvel::testing
