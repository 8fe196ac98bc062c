#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "codecs/picture_rows.h"
#include "codecs/pixel_runs.h"

namespace quorvel {

// A whole decoded picture in memory: what WebP decodes into, and what a picture read in rows
// that its decoder gives in an order of its own is gathered in.
class HeldPicture {
public:
    // A black picture of width by height; a failure (outOfMemory) when its memory cannot be
    // had: the decoders' pixel limit bounds it, no limit of its own. Room for decodedPixelBytes
    // a pixel lets a decoder write a wider form into All() first and narrow it in place.
    static Result<std::unique_ptr<HeldPicture>> Create(
        std::int32_t width, std::int32_t height, std::size_t decodedPixelBytes = kRgbPixelBytes);

    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    std::span<std::uint8_t> Row(std::int32_t y);
    // All the memory, rows of kRgbPixelBytes a pixel first.
    std::span<std::uint8_t> All() { return {m_pixels.get(), m_bytes}; }

private:
    struct Free {
        void operator()(std::uint8_t* p) const;
    };
    HeldPicture(std::int32_t width, std::int32_t height, std::uint8_t* pixels, std::size_t bytes)
        : m_width(width), m_height(height), m_pixels(pixels), m_bytes(bytes) {}

    std::int32_t m_width;
    std::int32_t m_height;
    std::unique_ptr<std::uint8_t, Free> m_pixels;
    std::size_t m_bytes;
};

// Places the runs it is given into a held picture of the displayed size.
class HeldPictureSink final : public PixelSink {
public:
    explicit HeldPictureSink(HeldPicture& picture) : m_picture(picture) {}
    void Take(const PixelRun& run) override;

private:
    HeldPicture& m_picture;
};

// The held picture's rows; a picture shared with others is only read.
std::unique_ptr<PictureRows> HeldPictureRows(std::shared_ptr<HeldPicture> picture);

// Rows of a picture whose decoder has its pixels in an order of its own (Adam7 passes, GIF's
// interlace, a turned JPEG's stored rows). Deliver gives them in that order and holds nothing
// whole; only a reader of rows in order (ReadRow, ReadRowView) has the whole picture decoded
// into memory at its first read, within what the machine can hold.
class OwnOrderRows : public PictureRows {
public:
    PictureCause Deliver(PixelSink& sink) final;

protected:
    OwnOrderRows(std::int32_t width, std::int32_t height) : PictureRows(width, height) {}

    // Gives every pixel of the picture to sink once, in the decoder's order, leaving out runs
    // wholly in rows or columns it does not want; called once at most.
    virtual PictureCause DeliverAll(PixelSink& sink) = 0;

private:
    PictureCause DecodeRow(std::span<std::uint8_t> rgb) final;
    PictureCause DiscardRows(std::int32_t count) final;
    PictureCause ViewRow(RowView& view) final;
    PictureCause Hold();

    std::unique_ptr<HeldPicture> m_held;
};

}  // namespace quorvel
