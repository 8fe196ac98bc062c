#include "codecs/held_picture.h"

#include <algorithm>

#include "platform/dib_format.h"

namespace quorvel {

namespace {

class HeldRows final : public PictureRows {
public:
    HeldRows(std::unique_ptr<HeldPicture> picture, Orientation orientation)
        : PictureRows(SwapsAxes(orientation) ? picture->Height() : picture->Width(),
                      SwapsAxes(orientation) ? picture->Width() : picture->Height()),
          m_picture(std::move(picture)),
          m_orientation(orientation) {}

private:
    PictureCause DecodeRow(std::span<std::uint8_t> rgb) override {
        const std::int32_t y = NextRow();
        const std::int32_t w = m_picture->Width();
        const std::int32_t h = m_picture->Height();
        if (m_orientation == Orientation::normal) {
            const auto row = m_picture->Row(y);
            std::copy(row.begin(), row.end(), rgb.begin());
            return PictureCause::none;
        }
        for (std::int32_t x = 0; x < Width(); ++x) {
            std::int32_t sx = x, sy = y;
            switch (m_orientation) {
                case Orientation::normal: break;
                case Orientation::mirrored: sx = w - 1 - x; break;
                case Orientation::halfTurn: sx = w - 1 - x, sy = h - 1 - y; break;
                case Orientation::flipped: sy = h - 1 - y; break;
                case Orientation::transposed: sx = y, sy = x; break;
                case Orientation::quarterClockwise: sx = y, sy = h - 1 - x; break;
                case Orientation::transversed: sx = w - 1 - y, sy = h - 1 - x; break;
                case Orientation::quarterAnticlockwise: sx = w - 1 - y, sy = x; break;
            }
            const auto from = m_picture->Row(sy).subspan(
                static_cast<std::size_t>(sx) * kRgbPixelBytes, kRgbPixelBytes);
            std::copy(from.begin(), from.end(),
                      rgb.begin() + static_cast<std::ptrdiff_t>(x * kRgbPixelBytes));
        }
        return PictureCause::none;
    }
    PictureCause DiscardRows(std::int32_t) override { return PictureCause::none; }

    std::unique_ptr<HeldPicture> m_picture;
    Orientation m_orientation;
};

}  // namespace

Result<std::unique_ptr<HeldPicture>> HeldPicture::Create(std::int32_t width, std::int32_t height,
                                                         std::size_t decodedPixelBytes) {
    const std::uint64_t bytes = static_cast<std::uint64_t>(std::max(width, 1)) *
                                static_cast<std::uint64_t>(std::max(height, 1)) *
                                std::max(decodedPixelBytes, kRgbPixelBytes);
    if (width <= 0 || height <= 0) return NoRows(PictureCause::badDimensions);
    if (bytes > kMaxWholeDecodeBytes) return NoRows(PictureCause::overDecodeLimit);
    auto pixels = AllocDibPixels(bytes);
    if (!pixels) return NoRows(PictureCause::outOfMemory);
    return std::unique_ptr<HeldPicture>(
        new HeldPicture(width, height, std::move(pixels), static_cast<std::size_t>(bytes)));
}

std::span<std::uint8_t> HeldPicture::Row(std::int32_t y) {
    const std::size_t stride = static_cast<std::size_t>(m_width) * kRgbPixelBytes;
    return {m_pixels.get() + stride * static_cast<std::size_t>(y), stride};
}

std::unique_ptr<PictureRows> HeldPictureRows(std::unique_ptr<HeldPicture> picture,
                                             Orientation orientation) {
    return std::make_unique<HeldRows>(std::move(picture), orientation);
}

}  // namespace quorvel
