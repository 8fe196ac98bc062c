#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "convert/picture_format.h"
#include "convert/pixel_source.h"
#include "doc/quorvel_doc.h"
#include "framework/document.h"
#include "platform/byte_order.h"
#include "support/bmp_writer.h"
#include "support/counting_view.h"
#include "support/pixel_colours.h"

namespace quorvel::testing {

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

}  // namespace quorvel::testing
