#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "codecs/picture_rows.h"

namespace quorvel {

// How a stored picture is turned for display, as the EXIF orientation tag numbers it: 1 as
// stored, 2 mirrored, 3 turned half round, 4 flipped, 5 transposed, 6 turned a quarter clockwise,
// 7 transversed, 8 turned a quarter anticlockwise.
enum class Orientation : std::uint8_t {
    normal = 1,
    mirrored,
    halfTurn,
    flipped,
    transposed,
    quarterClockwise,
    transversed,
    quarterAnticlockwise,
};

inline bool SwapsAxes(Orientation o) { return static_cast<int>(o) >= 5; }

// A whole decoded picture in memory, for the forms that cannot be streamed.
class HeldPicture {
public:
    // A black picture of width by height; a failure (overDecodeLimit, outOfMemory) when its
    // memory is over kMaxWholeDecodeBytes or cannot be had. Room for decodedPixelBytes a pixel
    // lets a decoder write a wider form into All() first and narrow it in place.
    static Result<std::unique_ptr<HeldPicture>> Create(
        std::int32_t width, std::int32_t height, std::size_t decodedPixelBytes = kRgbPixelBytes);

    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    std::span<std::uint8_t> Row(std::int32_t y);
    // All the memory, rows of kRgbPixelBytes a pixel first.
    std::span<std::uint8_t> All() { return {m_pixels.get(), m_bytes}; }

private:
    HeldPicture(std::int32_t width, std::int32_t height, std::shared_ptr<std::uint8_t> pixels,
                std::size_t bytes)
        : m_width(width), m_height(height), m_pixels(std::move(pixels)), m_bytes(bytes) {}

    std::int32_t m_width;
    std::int32_t m_height;
    std::shared_ptr<std::uint8_t> m_pixels;
    std::size_t m_bytes;
};

// The held picture's rows, turned as orientation says.
std::unique_ptr<PictureRows> HeldPictureRows(std::unique_ptr<HeldPicture> picture,
                                             Orientation orientation = Orientation::normal);

}  // namespace quorvel
