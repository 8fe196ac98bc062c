/*
 * Checks that a section built from a packed bitmap description reports that description back,
 * exposes zeroed pixel memory and reads colours from it. The tests build descriptions with
 * MakeBitmapInfo, pass them to DibSection::Create and unwrap the result with DecoderValue, which
 * turns a failure into null and a cause. Pixels are written straight into Bits() and read back
 * through GetPixel, so both must agree on row order, stride and colour layout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/dib_section.h"
#include "support/bmp_writer.h"
#include "support/decoder_value.h"

namespace quorvel {
namespace {

using testing::BmpForm;
using testing::MakeBitmapInfo;

// The program's own description: 40-byte header, 320 by 200, 16 bits, masks 5-6-5.
std::vector<std::uint8_t> PictureDescription() {
    return MakeBitmapInfo({.width = 320,
                           .height = 200,
                           .bitCount = 16,
                           .compression = kBiBitfields,
                           .masks = {0xF800, 0x07E0, 0x001F}});
}

TEST(DibSection, PictureDescriptionCreatesABottomUpSectionWithItsMasks) {
    const std::vector<std::uint8_t> info = PictureDescription();
    // The 40-byte header is followed by three 4-byte masks: 40 + 12 = 52.
    ASSERT_EQ(info.size(), 52u);
    // Starts as a failure, so that none below proves the cause was written.
    PictureCause error = PictureCause::fileError;
    auto section = testing::DecoderValue(DibSection::Create(info), &error);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(error, PictureCause::none);
    // A row is 320 * 2 = 640 bytes, already a multiple of 4, and 640 * 200 = 128000.
    ASSERT_EQ(section->Bits().size(), 128000u);
    EXPECT_TRUE(std::all_of(section->Bits().begin(), section->Bits().end(),
                            [](std::uint8_t b) { return b == 0; }));

    const BitmapDescription bm = section->Describe();
    EXPECT_EQ(bm.bmWidth, 320);
    EXPECT_EQ(bm.bmHeight, 200);
    EXPECT_EQ(bm.bmWidthBytes, 640);
    EXPECT_EQ(bm.bmPlanes, 1);
    EXPECT_EQ(bm.bmBitsPixel, 16);
    EXPECT_EQ(bm.bmBits, section->Bits().data());

    const DibSectionDescription ds = section->DescribeSection();
    // The header size stays 40 although the description is 52 bytes long; the masks are reported
    // apart, in dsBitfields.
    EXPECT_EQ(ds.dsBmih.biSize, 40u);
    EXPECT_EQ(ds.dsBmih.biWidth, 320);
    EXPECT_EQ(ds.dsBmih.biHeight, 200);
    EXPECT_EQ(ds.dsBmih.biPlanes, 1);
    EXPECT_EQ(ds.dsBmih.biBitCount, 16);
    EXPECT_EQ(ds.dsBmih.biCompression, kBiBitfields);
    EXPECT_EQ(ds.dsBmih.biSizeImage, 128000u);
    EXPECT_EQ(ds.dsBmih.biClrUsed, 0u);
    EXPECT_EQ(ds.dsBitfields, (std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F}));

    // The first row in memory is the picture's bottom row; the last is its top row.
    std::span<std::uint8_t> bits = section->Bits();
    StoreLe16(bits.data(), 0xF800);
    // 128000 - 640 starts the last row in memory and 2 * 319 reaches its last pixel, which is the
    // picture's top right corner.
    StoreLe16(bits.data() + 128000 - 640 + 2 * 319, 0x001F);
    // GetPixel keeps red in the low byte and blue in the high one, the reverse of 0xRRGGBB.
    EXPECT_EQ(section->GetPixel(0, 199), 0x0000FFu);
    EXPECT_EQ(section->GetPixel(319, 0), 0xFF0000u);
    EXPECT_EQ(section->GetPixel(0, 0), 0u);
    // 320 and 200 are the first coordinates past each edge.
    EXPECT_EQ(section->GetPixel(320, 0), kInvalidPixel);
    EXPECT_EQ(section->GetPixel(0, 200), kInvalidPixel);
}

TEST(DibSection, IndexedSectionReadsItsColourTable) {
    auto section =
        testing::DecoderValue(DibSection::Create(MakeBitmapInfo({.width = 5,
                                                                 .height = -1,
                                                                 .bitCount = 4,
                                                                 .palette = {0, 0x102030, 0x405060},
                                                                 .clrUsed = 3})));
    ASSERT_NE(section, nullptr);
    // Five 4-bit pixels take 20 bits, and the row is padded to 32 bits, or 4 bytes.
    ASSERT_EQ(section->Bits().size(), 4u);
    // The high half of the byte is the left pixel, so 0x12 selects entry 1 and then entry 2.
    section->Bits()[0] = 0x12;
    EXPECT_EQ(section->GetPixel(0, 0), testing::Colorref(0x102030));
    EXPECT_EQ(section->GetPixel(1, 0), testing::Colorref(0x405060));
    EXPECT_EQ(section->DescribeSection().dsBitfields, (std::array<std::uint32_t, 3>{}));
    // The negative height, which marks a top-down picture, is reported with its sign.
    EXPECT_EQ(section->DescribeSection().dsBmih.biHeight, -1);
}

TEST(DibSection, CreateRefusesWhatItCannotHold) {
    std::vector<std::uint8_t> cutMasks = PictureDescription();
    // 48 bytes leave room for the header and two of the three masks.
    cutMasks.resize(48);
    const std::vector<std::uint8_t> rle = MakeBitmapInfo({.width = 4,
                                                          .height = 4,
                                                          .bitCount = 8,
                                                          .compression = kBiRle8,
                                                          .palette = {0},
                                                          .clrUsed = 1});
    // With clrUsed left at 0, an 8-bit picture calls for 256 colours, but only two are given.
    const std::vector<std::uint8_t> shortTable =
        MakeBitmapInfo({.width = 4, .height = 4, .bitCount = 8, .palette = {0, 0}});
    // 16000 * 16000 * 4 is 1,024,000,000 bytes of pixels, asked for by the header alone.
    const std::vector<std::uint8_t> huge =
        MakeBitmapInfo({.width = 16000, .height = 16000, .bitCount = 32});
    const std::vector<std::uint8_t> core = MakeBitmapInfo(
        {.headerSize = kBitmapCoreHeaderBytes, .width = 2, .height = 2, .bitCount = 24});
    // Holds a reference, so the descriptions must be named variables that outlive the loop.
    struct Case {
        const std::vector<std::uint8_t>& info;
        PictureCause expected;
    };
    for (const Case& c :
         {Case{cutMasks, PictureCause::truncatedHeader},
          Case{rle, PictureCause::unsupportedCompression},
          Case{shortTable, PictureCause::badColorTable}, Case{huge, PictureCause::tooLarge}}) {
        PictureCause error = PictureCause::none;
        EXPECT_EQ(testing::DecoderValue(DibSection::Create(c.info), &error), nullptr);
        EXPECT_EQ(error, c.expected) << PictureCauseText(error);
    }
    // The older core header is a form that Create does accept.
    EXPECT_NE(testing::DecoderValue(DibSection::Create(core)), nullptr);
    EXPECT_EQ(testing::DecoderValue(DibSection::Create({})), nullptr);
}

}  // namespace
}  // namespace quorvel
