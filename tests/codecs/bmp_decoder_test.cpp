/*
 * Checks the BMP decoder by building files in memory from a form (header fields, palette, masks)
 * and raw pixel values, then comparing what comes back with colours written out by hand. Good
 * files go through LoadBmpImage from bytes and from disk and through OpenBmpRows as a stream, and
 * the results must agree. Malformed, oversized, missing or shrinking files must give no picture
 * and one particular PictureCause. Colours are written as 0xRRGGBB with the top row first, while
 * GetPixel puts red in the low byte, so the helpers convert between the two before comparing.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "codecs/bmp_decoder.h"
#include "platform/positional_file.h"
#include "platform/positional_source.h"
#include "support/bmp_writer.h"
#include "support/decoder_value.h"
#include "support/scoped_pixel_limit.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using testing::BmpForm;
using testing::Colorref;
using testing::MakeBmpFile;
using testing::PackRows;

// Turns a case's description into a name GoogleTest accepts, which may hold letters, digits and
// underscores. "24bpp top-down" becomes "24bpp_top_down", so two descriptions that differ only in
// punctuation would collide. The cast matters because isalnum is undefined for negative char
// values.
std::string TestName(const std::string& text) {
    std::string name;
    for (char ch : text) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

// A row's pixels from x on as GetPixelRowRgb gives them, in GetPixel's form.
std::vector<std::uint32_t> RowFrom(const DibSection& section, int x, int y) {
    // An x equal to the width gives a count of 0 and an empty row, which is what a one-pixel-wide
    // image needs when its tail from x 1 is read.
    const int count = section.Width() - x;
    std::vector<std::uint8_t> rgb(3 * static_cast<std::size_t>(count));
    section.GetPixelRowRgb(x, y, count, rgb);
    std::vector<std::uint32_t> row;
    // The bytes come in the order red, green, blue, and red goes to the low byte: 0x11, 0x22, 0x33
    // becomes 0x332211.
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        row.push_back(std::uint32_t{rgb[i]} | rgb[i + 1] << 8 | rgb[i + 2] << 16);
    return row;
}

// Compares every pixel with colours given as 0xRRGGBB, top row first, read one by one and as
// whole rows and rows' tails.
void ExpectColours(const DibSection& section, const std::vector<std::uint32_t>& expected) {
    for (int y = 0; y < section.Height(); ++y) {
        std::vector<std::uint32_t> row;
        for (int x = 0; x < section.Width(); ++x) {
            // The expected list is row-major from the top, so pixel (x, y) sits at y * width + x.
            // Colorref turns its 0xRRGGBB into the red-low form that GetPixel returns.
            row.push_back(Colorref(expected[static_cast<std::size_t>(y * section.Width() + x)]));
            EXPECT_EQ(section.GetPixel(x, y), row.back()) << "pixel " << x << "," << y;
        }
        EXPECT_EQ(RowFrom(section, 0, y), row) << "row " << y;
        // A tail starts at x 1, which at 1, 2 or 4 bits per pixel lies inside a byte. A row reader
        // that handles only starts on a byte boundary passes the whole-row check above and fails
        // here.
        EXPECT_EQ(RowFrom(section, 1, y), std::vector(row.begin() + 1, row.end())) << "row " << y;
    }
}

// A 3 by 2 image (odd width, so rows carry padding) in one form, and the colours it must read as.
struct DecodeCase {
    // Also becomes the test's name through TestName, so it must stay unique once punctuation has
    // turned into underscores.
    std::string name;
    BmpForm form;
    std::vector<std::uint32_t> values;    // top row first, as PackRows takes them
    std::vector<std::uint32_t> expected;  // 0xRRGGBB, top row first
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// Gives every 2-bit index a colour, but fills only part of a 4-bit or 8-bit table. The last entry
// has three different channels, so swapped bytes show.
const std::vector<std::uint32_t> kPalette4{0x000000, 0xFF0000, 0x00FF00, 0x123456};

// The first list of each case holds raw pixel values: palette indexes up to 8 bits, packed fields
// at 16 and 32 bits, 0xRRGGBB at 24. The second holds the colours after palette lookup or widening
// to 8 bits per channel. Both have six entries, two rows of three.
std::vector<DecodeCase> DecodeCases() {
    std::vector<DecodeCase> cases;
    auto add = [&](std::string name, BmpForm form, std::vector<std::uint32_t> values,
                   std::vector<std::uint32_t> expected) {
        cases.push_back({std::move(name), std::move(form), std::move(values), std::move(expected)});
    };
    add("1bpp", {.bitCount = 1, .palette = {0x101010, 0xF0E0D0}}, {1, 0, 1, 0, 0, 1},
        {0xF0E0D0, 0x101010, 0xF0E0D0, 0x101010, 0x101010, 0xF0E0D0});
    add("2bpp", {.bitCount = 2, .palette = kPalette4}, {0, 1, 2, 3, 2, 1},
        {0x000000, 0xFF0000, 0x00FF00, 0x123456, 0x00FF00, 0xFF0000});
    add("4bpp short table", {.bitCount = 4, .palette = kPalette4, .clrUsed = 4}, {3, 2, 1, 0, 3, 3},
        {0x123456, 0x00FF00, 0xFF0000, 0x000000, 0x123456, 0x123456});
    // The table has entries 0 to 2, so the last pixel's index 200 has no colour. It must read as
    // black rather than fail the file or read beyond the table.
    add("8bpp short table, index past it is black",
        {.bitCount = 8, .palette = {0x0000FF, 0xABCDEF, 0x777777}, .clrUsed = 3},
        {2, 1, 0, 1, 2, 200}, {0x777777, 0xABCDEF, 0x0000FF, 0xABCDEF, 0x777777, 0x000000});
    std::vector<std::uint32_t> corePalette(256, 0);
    corePalette[5] = 0x405060;
    corePalette[255] = 0xFFFFFF;
    // The core header has no field for the number of colours, so the table has to be given in full
    // with 256 entries. Index 255 checks that its last entry is reached.
    add("8bpp core header",
        {.headerSize = kBitmapCoreHeaderBytes, .bitCount = 8, .palette = corePalette},
        {5, 255, 0, 0, 5, 255}, {0x405060, 0xFFFFFF, 0, 0, 0x405060, 0xFFFFFF});
    // Widening repeats a field's high bits in the low ones so that full scale reaches 0xFF: blue
    // 16 gives 16 << 3 | 16 >> 2 = 0x84, and blue 1 gives 0x08. Bit 15 belongs to no field, so
    // 0x8000 is black.
    add("16bpp default 5-5-5", {.bitCount = 16}, {0x7FFF, 0x7C00, 0x0010, 0x0001, 0x03E0, 0x8000},
        {0xFFFFFF, 0xFF0000, 0x000084, 0x000008, 0x00FF00, 0x000000});
    const std::vector<std::uint32_t> k565{0xF800, 0x07E0, 0x001F};
    const std::vector<std::uint32_t> v565{0xF800, 0x07E0, 0x001F, 0x0020, 0x8410, 0xFFFF};
    // Green has 6 bits here, so it widens differently from red and blue. 0x8410 holds red 16,
    // green 32 and blue 16, and reads as 0x84, 0x82, 0x84; the lowest green bit, 0x0020, reads as
    // 0x04.
    const std::vector<std::uint32_t> e565{0xFF0000, 0x00FF00, 0x0000FF,
                                          0x000400, 0x848284, 0xFFFFFF};
    add("16bpp bit fields 5-6-5", {.bitCount = 16, .compression = kBiBitfields, .masks = k565},
        v565, e565);
    // The same masks and pixels as above, but the longer header contains the masks itself instead
    // of having them follow it. The result must not depend on where they are stored.
    add("16bpp bit fields, V2 header",
        {.headerSize = kBitmapV2HeaderBytes,
         .bitCount = 16,
         .compression = kBiBitfields,
         .masks = k565},
        v565, e565);
    // The fourth mask is alpha, and zero means there is none. That is allowed, whereas a zero
    // colour mask is refused as badMasks in RefusalCases.
    add("16bpp bit fields, V4 header",
        {.headerSize = kBitmapV4HeaderBytes,
         .bitCount = 16,
         .compression = kBiBitfields,
         .masks = {0xF800, 0x07E0, 0x001F, 0}},
        v565, e565);
    // A 4-bit field widens by repeating its digit: 0xF123 has red 1, green 2 and blue 3 and reads
    // as 0x112233. The alpha digit has no effect, so 0xF000 is plain black.
    add("16bpp alpha bit fields 4-4-4-4",
        {.bitCount = 16,
         .compression = kBiAlphaBitfields,
         .masks = {0x0F00, 0x00F0, 0x000F, 0xF000}},
        {0xF123, 0x0F00, 0x00F0, 0x000F, 0x0FFF, 0xF000},
        {0x112233, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000});
    add("16bpp alpha bit fields, V3 header",
        {.headerSize = kBitmapV3HeaderBytes,
         .bitCount = 16,
         .compression = kBiAlphaBitfields,
         .masks = {0x0F00, 0x00F0, 0x000F, 0xF000}},
        {0xF123, 0x0F00, 0x00F0, 0x000F, 0x0FFF, 0xF000},
        {0x112233, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000});
    const std::vector<std::uint32_t> v24{0x112233, 0xFFFFFF, 0x000000,
                                         0x808080, 0x0000FF, 0xFE0102};
    add("24bpp", {.bitCount = 24}, v24, v24);
    // A negative height means the top row is stored first. Values and expected colours are the
    // same as for the bottom-up case, because both lists start at the top whatever the storage
    // order.
    add("24bpp top-down", {.height = -2, .bitCount = 24}, v24, v24);
    // The pixels start 37 bytes later than the headers would suggest, so the decoder has to go by
    // the file header's pixel offset.
    add("24bpp pixel offset leaves a gap", {.bitCount = 24, .gap = 37}, v24, v24);
    add("24bpp V5 header with a colour table it does not use",
        {.headerSize = kBitmapV5HeaderBytes, .bitCount = 24, .palette = {0x010203}, .clrUsed = 1},
        v24, v24);
    add("24bpp OS/2 64-byte header", {.headerSize = 64, .bitCount = 24}, v24, v24);
    // This header ends after the bit count, so compression and the number of colours are absent
    // and have to take their defaults.
    add("8bpp OS/2 16-byte header", {.headerSize = 16, .bitCount = 8, .palette = kPalette4},
        {3, 2, 1, 0, 0, 3}, {0x123456, 0x00FF00, 0xFF0000, 0, 0, 0x123456});
    add("32bpp default 8-8-8, alpha ignored", {.bitCount = 32},
        {0xAA112233, 0x00FFFFFF, 0xFF000000, 0x00808080, 0x12FF0000, 0x000000FF},
        {0x112233, 0xFFFFFF, 0x000000, 0x808080, 0xFF0000, 0x0000FF});
    // Fields wider than 8 bits are cut, not rounded: red 0x200 >> 2 is 0x80, green 0x155 >> 2 is
    // 0x55, and blue 0xFF >> 2 is 0x3F, where scaling with rounding would give 0x40.
    add("32bpp 10-10-10 fields in a V5 header keep their top 8 bits",
        {.headerSize = kBitmapV5HeaderBytes,
         .bitCount = 32,
         .compression = kBiBitfields,
         .masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}},
        {0x3FF00000, 0x20000000, 0x00055400, 0x000000FF, 0xFFFFFFFF, 0xC0000000},
        {0xFF0000, 0x800000, 0x005500, 0x00003F, 0xFFFFFF, 0x000000});
    // The masks put red in the lowest byte, the reverse of the default layout, so 0xFF332211 reads
    // as 0x112233. A decoder that ignored the masks would swap red and blue.
    add("32bpp alpha bit fields after a 40-byte header",
        {.bitCount = 32,
         .compression = kBiAlphaBitfields,
         .masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}},
        {0xFF332211, 0x000000FF, 0x0000FF00, 0x00FF0000, 0x7F000000, 0x00FFFFFF},
        {0x112233, 0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0xFFFFFF});
    return cases;
}

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// The size is asserted first because ExpectColours indexes the expected list by the section's own
// width and height. A failed assertion leaves only this helper, not the test that called it.
void ExpectPixels(const DibSection& section, const DecodeCase& c) {
    ASSERT_EQ(section.Width(), c.form.width);
    // The form's sign only tells the storage order; the section's height is positive either way.
    ASSERT_EQ(section.Height(), c.form.height < 0 ? -c.form.height : c.form.height);
    ExpectColours(section, c.expected);
}

TEST_P(DecodeTest, ReadsExpectedPixelsFromMemoryAndFromFile) {
    const DecodeCase& c = GetParam();
    const std::vector<std::uint8_t> file = MakeBmpFile(c.form, PackRows(c.form, c.values));
    // Starts as a failure so that the check for none below proves a successful load reports its
    // success.
    PictureCause error = PictureCause::fileError;
    auto section = testing::DecoderValue(LoadBmpImage(file), &error);
    ASSERT_NE(section, nullptr) << PictureCauseText(error);
    EXPECT_EQ(error, PictureCause::none);
    ExpectPixels(*section, c);

    testing::TempDir dir;
    testing::WriteBytes(dir / "image.bmp", file);
    auto fromFile = testing::DecoderValue(LoadBmpImage(dir / "image.bmp"), &error);
    ASSERT_NE(fromFile, nullptr) << PictureCauseText(error);
    ExpectPixels(*fromFile, c);

    // Streamed, row by row from the top, the rows read as the section's.
    auto rows = testing::DecoderValue(OpenBmpRows(std::make_unique<MemorySource>(file)), &error);
    ASSERT_NE(rows, nullptr) << PictureCauseText(error);
    ASSERT_EQ(rows->Width(), section->Width());
    ASSERT_EQ(rows->Height(), section->Height());
    std::vector<std::uint8_t> rgb(3 * static_cast<std::size_t>(rows->Width()));
    for (int y = 0; y < rows->Height(); ++y) {
        // The buffer is exactly three bytes per pixel: streamed rows carry no padding, unlike rows
        // in the file.
        ASSERT_EQ(rows->ReadRow(rgb), PictureCause::none);
        for (int x = 0; x < rows->Width(); ++x)
            EXPECT_EQ(std::uint32_t{rgb[3 * x]} | rgb[3 * x + 1] << 8 | rgb[3 * x + 2] << 16,
                      section->GetPixel(x, y))
                << "row " << y << " pixel " << x;
    }
}

// Streamed rows come from blocks of rows, bottom-up files read backwards; rows passed over are
// not read, and a file cut short fails at its first missing row.
TEST(DibCodec, StreamedRowsOfALargeBottomUpFile) {
    // A row is 1000 pixels of 3 bytes, 3000 bytes and already a multiple of 4, so it has no
    // padding. The cut at the end of the test relies on this.
    BmpForm form{.width = 1000, .height = 700, .bitCount = 24};
    std::vector<std::uint32_t> values(1000 * 700);
    // The multiplier is odd, so the low 24 bits differ for all 700,000 pixels, and a row or column
    // delivered in place of another cannot match by chance.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
    std::vector<std::uint8_t> file = MakeBmpFile(form, PackRows(form, values));
    auto rows = testing::DecoderValue(OpenBmpRows(std::make_unique<MemorySource>(file)));
    ASSERT_NE(rows, nullptr);
    std::vector<std::uint8_t> rgb(3000);
    for (int y = 0; y < 700; y += 3) {
        // After row y - 3 has been read the next row is y - 2, so two rows are skipped each time.
        // The first pass skips none, which must also succeed.
        ASSERT_EQ(rows->SkipRows(y - rows->NextRow()), PictureCause::none);
        ASSERT_EQ(rows->ReadRow(rgb), PictureCause::none);
        for (int x : {0, 517, 999})
            ASSERT_EQ(std::uint32_t{rgb[3 * x]} << 16 | rgb[3 * x + 1] << 8 | rgb[3 * x + 2],
                      values[static_cast<std::size_t>(y) * 1000 + x])
                << x << ", " << y;
    }
    // Bottom-up, the top rows are at the end of the file.
    file.resize(file.size() - 3000);
    // The 3000 bytes removed are one whole row, the topmost. The error is expected from
    // OpenBmpRows itself, which gives no reader, before any ReadRow.
    PictureCause error = PictureCause::none;
    EXPECT_EQ(testing::DecoderValue(OpenBmpRows(std::make_unique<MemorySource>(file)), &error),
              nullptr);
    EXPECT_EQ(error, PictureCause::truncatedPixels);
}

// The lambda makes failures readable and lets one case be run by filter, as in
// Forms/DecodeTest.ReadsExpectedPixelsFromMemoryAndFromFile/24bpp_top_down.
INSTANTIATE_TEST_SUITE_P(Forms, DecodeTest, ::testing::ValuesIn(DecodeCases()),
                         [](const auto& info) { return TestName(info.param.name); });

TEST(DibCodec, PixelReadOutsideTheImageFails) {
    BmpForm form{.bitCount = 24};
    auto section = testing::DecoderValue(
        LoadBmpImage(MakeBmpFile(form, PackRows(form, std::vector<std::uint32_t>(6)))));
    ASSERT_NE(section, nullptr);
    // A black pixel reads as 0, so the value for a failed read has to be a different one.
    EXPECT_EQ(section->GetPixel(0, 0), 0u);
    // One step beyond each of the four edges of the 3 by 2 image, and the smallest int, for which
    // offset arithmetic done before the range check could overflow. The first element names
    // std::pair so that the type of the braced ones after it can be deduced.
    for (auto [x, y] :
         {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {std::numeric_limits<int>::min(), 0}})
        EXPECT_EQ(section->GetPixel(x, y), kInvalidPixel) << x << "," << y;
}

// Run-length images built from every kind of run, and what they decode to.
struct RleCase {
    const char* name;
    BmpForm form;
    // The encoded stream goes into the file as it stands, without PackRows, and describes the rows
    // from the bottom up.
    std::vector<std::uint8_t> rle;
    std::vector<std::uint32_t> expected;  // 0xRRGGBB, top row first
};

// Pixels that no run reaches are expected black, which is also palette entry 0. In the last case
// the bottom row keeps 1 and 2 from the run of five. The delta then moves far past the end, so the
// 255 pixels of colour 2 must land nowhere, neither wrapping into the row above nor ending the
// decoding. After the end of line, two of the 255 pixels of colour 3 fill the top row.
TEST(DibCodec, RunLengthImagesDecodeEveryKindOfRun) {
    const std::vector<std::uint32_t> palette{0x000000, 0x111111, 0x222222, 0x333333, 0x444444};
    const RleCase cases[] = {
        {"rle8 5x3",
         {.width = 5, .height = 3, .bitCount = 8, .compression = kBiRle8, .palette = palette},
         {3, 1,                  // bottom row: three of colour 1
          0, 0,                  // end of line
          0, 3, 2, 3, 4, 0,      // absolute run of three, padded to even
          0, 2, 1, 1,            // delta: right 1, up 1 (from x 3 of row 1 to x 4 of row 2)
          1, 4,                  // one pixel of colour 4 at (4, top row)
          0, 1},                 // end of bitmap
         {0, 0, 0, 0, 0x444444,  // top row
          0x222222, 0x333333, 0x444444, 0, 0,  //
          0x111111, 0x111111, 0x111111, 0, 0}},
        {"rle4 clipped at the row end",
         {.width = 5, .height = 2, .bitCount = 4, .compression = kBiRle4, .palette = palette},
         {7, 0x12,                 // bottom row: 1 2 1 2 1, two more clipped at the row end
          0, 0, 0, 3, 0x32, 0x10,  // absolute run 3 2 1 (two bytes, already even)
          0, 1},
         {0x333333, 0x222222, 0x111111, 0, 0,  //
          0x111111, 0x222222, 0x111111, 0x222222, 0x111111}},
        // Whatever runs past a row's end is dropped and the stream goes on after it.
        {"rle8 runs past the row end",
         {.width = 2, .height = 2, .bitCount = 8, .compression = kBiRle8, .palette = palette},
         {0,   5, 1,   2, 3, 3, 3, 0,  // absolute run of five, padded
          0,   2, 200, 0,              // delta far to the right
          255, 2,                      // a run wholly past the end
          0,   0, 255, 3,              // top row: 255 of colour 3
          0,   1},
         {0x333333, 0x333333, 0x111111, 0x222222}},
    };
    for (const RleCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto section = testing::DecoderValue(LoadBmpImage(MakeBmpFile(c.form, c.rle)));
        ASSERT_NE(section, nullptr);
        ExpectColours(*section, c.expected);
        // The section holds decoded pixels, so it must describe itself as uncompressed even though
        // the file's header says RLE. Anyone reading its bits by the file's value would take plain
        // pixels for runs.
        EXPECT_EQ(section->DescribeSection().dsBmih.biCompression, kBiRgb);
    }
}

TEST(DibCodec, FileSectionIsWritableWithoutChangingTheFile) {
    BmpForm form{.bitCount = 24};
    const std::vector<std::uint8_t> file =
        MakeBmpFile(form, PackRows(form, std::vector<std::uint32_t>(6)));
    testing::TempDir dir;
    testing::WriteBytes(dir / "image.bmp", file);
    auto section = testing::DecoderValue(LoadBmpImage(dir / "image.bmp"));
    ASSERT_NE(section, nullptr);
    // Two rows of three pixels: 9 bytes of colour each, padded to 12.
    ASSERT_EQ(section->Bits().size(), 24u);
    // Writes over the padding as well as the pixels. If the section shared its memory with the
    // file, the comparison below would find the change on disk.
    std::fill(section->Bits().begin(), section->Bits().end(), 0xFF);
    EXPECT_EQ(section->GetPixel(2, 1), 0x00FFFFFFu);
    EXPECT_EQ(testing::ReadBytes(dir / "image.bmp"), file);
}

// Bytes of a file whose header fields are overwritten after the form is built.
struct RefusalCase {
    std::string name;
    std::vector<std::uint8_t> file;
    PictureCause expected;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::uint8_t> Valid24() {
    BmpForm form{.bitCount = 24};
    return MakeBmpFile(form, PackRows(form, std::vector<std::uint32_t>(6)));
}

// The 64 zero bytes are more than a small image needs, so a refusal comes from the header and not
// from missing pixels. For the huge sizes they are far too few, so tooLarge there shows that the
// limits are checked before the data's length.
std::vector<std::uint8_t> WithHeader(BmpForm form, std::size_t pixelBytes = 64) {
    return MakeBmpFile(form, std::vector<std::uint8_t>(pixelBytes, 0));
}

// Takes the file by value, so the caller's bytes stay as they were and a fresh Valid24() can be
// patched in place in the table.
std::vector<std::uint8_t> Patched32(std::vector<std::uint8_t> file, std::size_t at,
                                    std::uint32_t v) {
    testing::Put32(file, at, v);
    return file;
}

std::vector<RefusalCase> RefusalCases() {
    // The bitmap header follows the file header and begins with its own size, so patching 32 bits
    // at this offset changes the declared header size.
    constexpr std::size_t info = kBitmapFileHeaderBytes;
    std::vector<std::uint8_t> cut = Valid24();
    // A stored row is 9 bytes of colour and 3 of padding, so the byte removed is padding of the
    // last row. Even that counts as truncated pixel data.
    cut.pop_back();
    std::vector<std::uint8_t> headerCut = Valid24();
    // The header still declares its full size, but only its first 20 bytes are there.
    headerCut.resize(info + 20);
    std::vector<std::uint8_t> masksCut = WithHeader(
        {.bitCount = 16, .compression = kBiBitfields, .masks = {0xF800, 0x07E0, 0x001F}});
    // Leaves two of the three 4-byte masks that follow the 40-byte header.
    masksCut.resize(info + kBitmapInfoHeaderBytes + 8);
    // A run of two pixels and an end of line, after which the stream stops without the 0, 1 that
    // ends a bitmap.
    const std::vector<std::uint8_t> rleNoEnd{2, 1, 0, 0};
    // Two ends of line in a two-row image move the position above the top row, and the one-pixel
    // run that follows has nowhere to go. The end mark is present, so the run alone causes the
    // refusal.
    const std::vector<std::uint8_t> rlePastTop{0, 0, 0, 0, 1, 1, 0, 1};
    const BmpForm rle8{
        .width = 4, .height = 2, .bitCount = 8, .compression = kBiRle8, .palette = {0}};
    // Several cases fix which check wins. PNG and JPEG have 0 bits per pixel yet must report
    // embeddedImage, while 0 bits without them is unsupportedBitCount. Compression 3 means bit
    // fields in a Windows header but not in the 20-byte OS/2 one. INT32_MIN cannot be negated into
    // a positive height, so it is refused with the bad dimensions. In the overlapping masks the
    // shared bit is 0x0800. The last case has a complete stream, so only the size of its decoded
    // pixels can be the reason.
    return {
        {"empty file", {}, PictureCause::notBmp},
        {"no BM mark", {'B', 'A', 0, 0}, PictureCause::notBmp},
        {"file header cut", {'B', 'M', 0, 0, 0, 0, 0}, PictureCause::truncatedHeader},
        {"bitmap header cut", headerCut, PictureCause::truncatedHeader},
        {"masks cut", masksCut, PictureCause::truncatedHeader},
        {"header size 100", Patched32(Valid24(), info, 100), PictureCause::unsupportedHeader},
        {"header size 8", Patched32(Valid24(), info, 8), PictureCause::unsupportedHeader},
        {"two planes", WithHeader({.planes = 2}), PictureCause::unsupportedHeader},
        {"3 bits per pixel", WithHeader({.bitCount = 3}), PictureCause::unsupportedBitCount},
        {"0 bits per pixel", WithHeader({.bitCount = 0}), PictureCause::unsupportedBitCount},
        {"compression 7", WithHeader({.compression = 7}), PictureCause::unsupportedCompression},
        {"RLE8 at 4 bits", WithHeader({.bitCount = 4, .compression = kBiRle8}),
         PictureCause::unsupportedCompression},
        {"bit fields at 24 bits",
         WithHeader(
             {.bitCount = 24, .compression = kBiBitfields, .masks = {0xFF, 0xFF00, 0xFF0000}}),
         PictureCause::unsupportedCompression},
        {"OS/2 Huffman", WithHeader({.headerSize = 20, .bitCount = 1, .compression = 3}),
         PictureCause::unsupportedCompression},
        {"embedded PNG", WithHeader({.bitCount = 0, .compression = kBiPng}),
         PictureCause::embeddedImage},
        {"embedded JPEG", WithHeader({.bitCount = 0, .compression = kBiJpeg}),
         PictureCause::embeddedImage},
        {"17 colours at 4 bits", WithHeader({.bitCount = 4, .clrUsed = 17}),
         PictureCause::badColorTable},
        {"mask not contiguous",
         WithHeader(
             {.bitCount = 16, .compression = kBiBitfields, .masks = {0xF0F0, 0x0700, 0x000F}}),
         PictureCause::badMasks},
        {"masks overlap",
         WithHeader(
             {.bitCount = 16, .compression = kBiBitfields, .masks = {0xF800, 0x0FE0, 0x001F}}),
         PictureCause::badMasks},
        {"empty mask",
         WithHeader({.bitCount = 16, .compression = kBiBitfields, .masks = {0xF800, 0, 0x001F}}),
         PictureCause::badMasks},
        {"mask wider than the pixel",
         WithHeader(
             {.bitCount = 16, .compression = kBiBitfields, .masks = {0x1F800, 0x07E0, 0x1F}}),
         PictureCause::badMasks},
        {"width 0", WithHeader({.width = 0}), PictureCause::badDimensions},
        {"negative width", WithHeader({.width = -3}), PictureCause::badDimensions},
        {"height 0", WithHeader({.height = 0}), PictureCause::badDimensions},
        {"height INT32_MIN", WithHeader({.height = std::numeric_limits<std::int32_t>::min()}),
         PictureCause::badDimensions},
        {"top-down RLE", WithHeader({.height = -2, .bitCount = 8, .compression = kBiRle8}),
         PictureCause::badDimensions},
        {"one pixel byte short", cut, PictureCause::truncatedPixels},
        {"pixel offset past the end", Patched32(Valid24(), kFileOffBitsOffset, 1000),
         PictureCause::truncatedPixels},
        {"pixel offset inside the header", Patched32(Valid24(), kFileOffBitsOffset, 20),
         PictureCause::badPixelOffset},
        {"RLE without end mark", MakeBmpFile(rle8, rleNoEnd), PictureCause::truncatedPixels},
        {"RLE past the top row", MakeBmpFile(rle8, rlePastTop), PictureCause::badRle},
        {"width over the limit", WithHeader({.width = 65537, .height = 1}), PictureCause::tooLarge},
        {"sizes whose product overflows 32 bits",
         WithHeader({.width = 0x7FFFFFFF, .height = 0x7FFFFFFF, .bitCount = 32}),
         PictureCause::tooLarge},
        {"pixel memory over the limit", WithHeader({.width = 16000, .height = 16000}),
         PictureCause::tooLarge},
        {"RLE decoding over the memory limit",
         MakeBmpFile({.width = 65536,
                      .height = 2048,
                      .bitCount = 8,
                      .compression = kBiRle8,
                      .palette = {0}},
                     std::vector<std::uint8_t>{0, 1}),
         PictureCause::tooLarge},
    };
}

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, GivesItsOwnError) {
    // The error starts as none, so a refusal that forgot to set it would fail the comparison
    // below.
    PictureCause error = PictureCause::none;
    EXPECT_EQ(testing::DecoderValue(LoadBmpImage(GetParam().file), &error), nullptr);
    EXPECT_EQ(error, GetParam().expected)
        << PictureCauseText(error) << " instead of " << PictureCauseText(GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Malformed, RefusalTest, ::testing::ValuesIn(RefusalCases()),
                         [](const auto& info) { return TestName(info.param.name); });

// Another program may cut the file short, or empty it, while the picture is still in use.
TEST(DibCodec, ALoadedSectionOutlivesItsFile) {
    BmpForm form{.width = 700, .height = 20, .bitCount = 24};
    std::vector<std::uint32_t> values(700 * 20);
    // The largest value is 13,999 * 77 = 1,077,923, which fits in 24 bits, so every pixel differs
    // from the others.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::uint32_t>(i * 77);
    testing::TempDir dir;
    testing::WriteBytes(dir / "image.bmp", MakeBmpFile(form, PackRows(form, values)));
    const auto section = testing::DecoderValue(LoadBmpImage(dir / "image.bmp"));
    ASSERT_NE(section, nullptr);
    // The section is still alive here. If it read its pixels through a mapping of the file,
    // touching them after this could crash the process, so the loader must have its own copy. The
    // loop below touches every pixel to prove it.
    std::filesystem::resize_file(dir / "image.bmp", 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 700; ++x)
            ASSERT_EQ(section->GetPixel(x, y),
                      Colorref(values[static_cast<std::size_t>(y * 700 + x)] & 0xFFFFFF));
}

// A file that another program cuts short once its headers were read.
class ShrinkingFile : public PositionalSource {
public:
    // The file must already exist; keep is the size in bytes it is cut to, not the number of bytes
    // removed.
    ShrinkingFile(const std::filesystem::path& path, std::uint64_t keep)
        : m_path(path), m_keep(keep), m_file(PositionalFile::Open(path, m_ec)) {}
    std::uint64_t Size() const override { return m_file->Size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                       std::error_code& ec) override {
        // The read comes before the cut, so the first one sees the whole file and later ones only
        // the first m_keep bytes. Cutting again to the same size changes nothing.
        const std::size_t got = m_file->ReadAt(offset, buffer, ec);
        std::filesystem::resize_file(m_path, m_keep);
        return got;
    }

private:
    std::filesystem::path m_path;
    std::uint64_t m_keep;
    // Must stay declared before m_file: members are initialised in declaration order, and m_file's
    // initialiser passes this to Open.
    std::error_code m_ec;
    std::unique_ptr<PositionalFile> m_file;
};

TEST(DibCodec, AFileCutShortWhileBeingReadHasTruncatedPixels) {
    testing::TempDir dir;
    BmpForm plain{.width = 64, .height = 64, .bitCount = 24};
    BmpForm rle{.width = 64,
                .height = 64,
                .bitCount = 8,
                .compression = kBiRle8,
                .palette = {0x000000, 0xFFFFFF}};
    std::vector<std::uint8_t> runs;
    // Each row is one run of 64 pixels of colour 1 and an end of line, 4 bytes in all. The runs
    // and the end mark take 258 bytes, so keeping 200 bytes of the file always loses some of them.
    for (int y = 0; y < 64; ++y) runs.insert(runs.end(), {64, 1, 0, 0});
    runs.insert(runs.end(), {0, 1});
    for (const auto& file :
         {MakeBmpFile(plain, PackRows(plain, std::vector<std::uint32_t>(64 * 64))),
          MakeBmpFile(rle, runs)}) {
        // Written anew for each form, because the previous pass left the file cut to 200 bytes.
        testing::WriteBytes(dir / "image.bmp", file);
        ShrinkingFile source(dir / "image.bmp", 200);
        PictureCause error = PictureCause::none;
        EXPECT_EQ(testing::DecoderValue(LoadBmpImage(source), &error), nullptr);
        EXPECT_EQ(error, PictureCause::truncatedPixels) << PictureCauseText(error);
    }
}

// With a selection of rows only those are read; the others stay black.
TEST(DibCodec, SelectedRowsAreTheOnlyOnesRead) {
    BmpForm form{.width = 3, .height = 4, .bitCount = 24};
    const std::vector<std::uint32_t> values(12, 0xABCDEF);
    testing::TempDir dir;
    // The same selection is tried with bottom-up and top-down storage. Entry y means row y counted
    // from the top in both, and the callback gets the height as positive 4 even when the header
    // says -4.
    for (std::int32_t height : {4, -4}) {
        form.height = height;
        testing::WriteBytes(dir / "image.bmp", MakeBmpFile(form, PackRows(form, values)));
        const auto section = testing::DecoderValue(
            LoadBmpImage(dir / "image.bmp", [](std::int32_t w, std::int32_t h) {
                EXPECT_EQ(w, 3);
                EXPECT_EQ(h, 4);
                return std::vector<bool>{false, true, false, true};
            }));
        ASSERT_NE(section, nullptr);
        // Short names let the expected list read like the picture: rows 1 and 3 are filled, rows 0
        // and 2 stay black.
        const std::uint32_t o = 0, X = 0xABCDEF;
        ExpectColours(*section, {o, o, o, X, X, X, o, o, o, X, X, X});
    }
}

TEST(DibCodec, FileThatCannotBeReadIsAFileError) {
    testing::TempDir dir;
    PictureCause error = PictureCause::none;
    EXPECT_EQ(testing::DecoderValue(LoadBmpImage(dir / "missing.bmp"), &error), nullptr);
    EXPECT_EQ(error, PictureCause::fileError);
    // A directory exists but cannot be read as a file, so it gives the same error as a missing
    // path.
    EXPECT_EQ(testing::DecoderValue(LoadBmpImage(dir.path()), &error), nullptr);
    EXPECT_EQ(error, PictureCause::fileError);
    // An empty file can be read, so its fault lies in its content: notBmp, as for empty bytes in
    // memory.
    testing::WriteBytes(dir / "empty.bmp", {});
    EXPECT_EQ(testing::DecoderValue(LoadBmpImage(dir / "empty.bmp"), &error), nullptr);
    EXPECT_EQ(error, PictureCause::notBmp);
}

// The texts are compared character by character, so a change of wording has to be made here too.
TEST(DibCodec, ErrorTextsAreTheMessagesTheCommandLineShows) {
    EXPECT_STREQ(PictureCauseText(PictureCause::notBmp), "not a BMP file");
    EXPECT_STREQ(PictureCauseText(PictureCause::unsupportedCompression), "unsupported compression");
    EXPECT_STREQ(PictureCauseText(PictureCause::truncatedPixels), "truncated pixel data");
    EXPECT_STREQ(PictureCauseText(PictureCause::tooLarge), "image too large");
}

// A BMP header over the pixel limit is refused by every way of reading it, streamed rows too,
// which take any size the memory limits allow.
TEST(DibCodec, HeadersOverThePixelLimitAreRefused) {
    // 512 MiB of 1-bit pixels, 4295 megapixels: within what streamed rows may describe.
    const BmpForm huge{.width = 65536, .height = 65536, .bitCount = 1, .palette = {0, 0xFFFFFF}};
    // The header stands alone, without pixels, so the pixel limit has to be checked before the
    // data's length or the error would be truncatedPixels. The product 65536 * 65536 is 2^32,
    // which would wrap to 0 in 32 bits and slip under the limit.
    std::vector<std::uint8_t> file = MakeBmpFile(huge, {});
    PictureCause error = PictureCause::none;
    EXPECT_EQ(testing::DecoderValue(OpenBmpRows(std::make_unique<MemorySource>(file)), &error),
              nullptr);
    EXPECT_EQ(error, PictureCause::tooManyPixels);

    // Set only after the check above, which runs under the limit already in force, and lasts to
    // the end of the test.
    const testing::ScopedPixelLimit limit(40 * 30);
    // Exactly 1200 pixels, the limit itself, which is still allowed.
    const BmpForm form{.width = 40, .height = 30, .bitCount = 24};
    // 1240 pixels, with a negative height: the count must use its magnitude, or the product would
    // be negative and pass.
    const BmpForm over{.width = 40, .height = -31, .bitCount = 24};
    // Enough values for the largest of the three forms, 40 * 31 = 1240; the others need 1200 and
    // 1230.
    const std::vector<std::uint32_t> values(40 * 31, 0x123456);
    EXPECT_NE(
        testing::DecoderValue(LoadBmpImage(MakeBmpFile(form, PackRows(form, values))), &error),
        nullptr);
    for (const BmpForm& f : {over, BmpForm{.width = 41, .height = 30, .bitCount = 24}}) {
        const auto bytes = MakeBmpFile(f, PackRows(f, values));
        EXPECT_EQ(testing::DecoderValue(LoadBmpImage(bytes), &error), nullptr);
        EXPECT_EQ(error, PictureCause::tooManyPixels);
        EXPECT_EQ(testing::DecoderValue(OpenBmpRows(std::make_unique<MemorySource>(bytes)), &error),
                  nullptr);
        EXPECT_EQ(error, PictureCause::tooManyPixels);
    }
}

}  // namespace
}  // namespace quorvel
