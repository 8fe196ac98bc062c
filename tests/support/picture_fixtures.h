#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "convert/picture_format.h"
#include "convert/pixel_source.h"
#include "doc/quorvel_doc.h"
#include "framework/document.h"
#include "platform/bitmap_info.h"
#include "platform/byte_order.h"
#include "support/counting_view.h"

namespace quorvel::testing {

using Colour = std::function<std::uint32_t(std::int32_t x, std::int32_t y)>;

constexpr std::uint32_t Grey(std::uint32_t v) { return v | v << 8 | v << 16; }

// A source of any size whose pixels a function gives; counts reads, flags any read outside and
// records which rows were read a row at a time, which must come in order.
class FunctionSource : public PixelSource {
public:
    FunctionSource(std::int32_t width, std::int32_t height, Colour colour)
        : m_width(width), m_height(height), m_colour(std::move(colour)) {}
    std::int32_t Width() const override { return m_width; }
    std::int32_t Height() const override { return m_height; }
    std::uint32_t Read(std::int32_t x, std::int32_t y) const override {
        ++reads;
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            ADD_FAILURE() << "read outside the source at " << x << ", " << y;
        return m_colour(x, y);
    }
    const std::uint8_t* ReadRowRgb(std::int32_t x, std::int32_t y, std::int32_t count,
                                   std::span<std::uint8_t> scratch) const override {
        if (y < lastRowRead) ADD_FAILURE() << "row " << y << " read after row " << lastRowRead;
        lastRowRead = y;
        ++rowReads;
        return PixelSource::ReadRowRgb(x, y, count, scratch);
    }

    mutable int reads = 0;
    mutable int rowReads = 0;  // of ReadRowRgb, whose pixels count in reads too
    mutable std::int32_t lastRowRead = -1;

private:
    std::int32_t m_width;
    std::int32_t m_height;
    Colour m_colour;
};

// A busy picture source: every channel changes differently across both axes.
inline std::uint32_t Gradient(std::int32_t x, std::int32_t y) {
    return static_cast<std::uint32_t>(((x * 7 + y * 3) & 0xFF) | ((x * y + 13) & 0xFF) << 8 |
                                      (((x ^ y) * 5) & 0xFF) << 16);
}

// The picture word of column x, row y in the VRAM image or a bare picture.
inline std::uint16_t PictureWord(std::span<const std::uint8_t> picture, int x, int y) {
    return LoadLe16(picture.data() + PictureWordOffset(x, y));
}

inline void SetPictureWord(VramImage& vram, int x, int y, std::uint16_t w) {
    StoreLe16(vram.data() + PictureWordOffset(x, y), w);
}

// A document with a view and a picture and spare bytes that no conversion would produce.
class PictureDocTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc.OnNewDocument();
        for (std::size_t i = 0; i < doc.m_vram.size(); ++i)
            doc.m_vram[i] = static_cast<std::uint8_t>(i * 151 + (i >> 9));
        before = doc.m_vram;
        doc.AddView(&view);
    }
    void ExpectUntouched() {
        EXPECT_EQ(doc.m_vram, before);
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(view.updates, 0);
    }

    CQuorvelDoc doc;
    CountingView view;
    VramImage before{};
};

// The bytes of an uncompressed 24-bit BMP file of the colours (0x00BBGGRR), bottom row first;
// a negative height stores the rows top first.
inline std::vector<std::uint8_t> Bmp24(std::int32_t width, std::int32_t height,
                                       const Colour& colour) {
    const std::int32_t rows = height < 0 ? -height : height;
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    const std::size_t offBits = kBitmapFileHeaderBytes + kBitmapInfoHeaderBytes;
    std::vector<std::uint8_t> file(offBits + stride * rows);
    StoreLe16(file.data() + kFileTypeOffset, kBitmapFileType);
    StoreLe32(file.data() + kFileSizeOffset, static_cast<std::uint32_t>(file.size()));
    StoreLe32(file.data() + kFileOffBitsOffset, static_cast<std::uint32_t>(offBits));
    BitmapInfoHeader h{};
    h.biSize = kBitmapInfoHeaderBytes;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    WriteBitmapInfoHeader(
        h, std::span(file).subspan(kBitmapFileHeaderBytes).first<kBitmapInfoHeaderBytes>());
    for (std::int32_t y = 0; y < rows; ++y) {
        const std::size_t stored = height < 0 ? y : rows - 1 - y;
        std::uint8_t* row = file.data() + offBits + stride * stored;
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t c = colour(x, y);
            row[3 * x] = static_cast<std::uint8_t>(c >> 16);
            row[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
            row[3 * x + 2] = static_cast<std::uint8_t>(c);
        }
    }
    return file;
}

}  // namespace quorvel::testing
