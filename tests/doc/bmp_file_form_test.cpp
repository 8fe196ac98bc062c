/*
 * Checks the two conversions between a packed DIB, as held in a memory block, and a BMP file,
 * which puts a file header in front of it. The program's own picture goes through both directions
 * and is compared with the file the document saves. Small hand-made DIBs then cover colour tables,
 * gaps before the rows, headers that cannot be measured and malformed files. The two BlockBytes
 * overloads turn memory blocks into vectors, so that results can be compared byte for byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "doc/bmp_file_form.h"
#include "doc/picture_export.h"
#include "support/bmp_writer.h"
#include "support/picture_fixtures.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using testing::BmpForm;
using testing::MakeBitmapInfo;
using testing::MakeBmpFile;
using testing::PackRows;

std::vector<std::uint8_t> BlockBytes(const GlobalMemory& block) {
    if (!block) return {};
    // The lock must live until the vector has copied the bytes; the return value is built before
    // the lock is released.
    const GlobalMemoryLock lock = block.Lock();
    return {lock.Bytes().begin(), lock.Bytes().end()};
}

// The block's bytes, or a failed test and none when the file was refused.
std::vector<std::uint8_t> BlockBytes(const Result<GlobalMemory>& block) {
    // Passes the unwrapped block to the overload above. A refused file adds a failure with its
    // cause but does not stop the calling test.
    if (block) return BlockBytes(block.value());
    ADD_FAILURE() << CauseText(block.failure(), Language::english);
    return {};
}

// A small 24-bit DIB: header, then two rows of three pixels.
struct SmallDib {
    // The members are initialised in this order, and info and rows are built from form, so form
    // has to come first. Changing form later does not rebuild them.
    BmpForm form{};
    std::vector<std::uint8_t> info = MakeBitmapInfo(form);
    std::vector<std::uint32_t> colours = {0x102030, 0x405060, 0x708090,
                                          0xA0B0C0, 0xD0E0F0, 0x010203};
    std::vector<std::uint8_t> rows = PackRows(form, colours);
    std::vector<std::uint8_t> Packed() const {
        std::vector<std::uint8_t> packed = info;
        packed.insert(packed.end(), rows.begin(), rows.end());
        return packed;
    }
};

TEST(BmpFileForm, TheProgramsDibBecomesTheExportedFileAndBack) {
    CQuorvelDoc doc;
    // Each word depends on both x and y, so shifted, mirrored or flipped rows show up. The cast
    // keeps the low 16 bits: at x = 0, y = 8 the sum 0x10208 is stored as 0x0208.
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            testing::SetPictureWord(doc.m_vram, x, y,
                                    static_cast<std::uint16_t>(x * 0x0123 + y * 0x2041));
    const std::vector<std::uint8_t> packed = BlockBytes(doc.CreatePackedDib());
    testing::TempDir dir;
    ASSERT_TRUE(doc.SaveBmpFile(dir / "out.bmp"));

    const std::vector<std::uint8_t> file = BmpFileFromPackedDib(packed);
    EXPECT_EQ(file.size(), kPictureBmpFileBytes);
    EXPECT_EQ(file, testing::ReadBytes(dir / "out.bmp"));
    EXPECT_EQ(BlockBytes(PackedDibFromBmpFile(file)), packed);
}

TEST(BmpFileForm, FileHeaderPointsPastTheColourTable) {
    // With clrUsed = 2 the table has two four-byte entries, not the 256 that 8 bits could index.
    // The pixels then start at 40 + 8 = 48 in the packed DIB and at 14 + 48 = 62 in the file.
    BmpForm form{.bitCount = 8, .palette = {0x112233, 0x445566}, .clrUsed = 2};
    std::vector<std::uint8_t> packed = MakeBitmapInfo(form);
    const std::size_t pixelOffset = packed.size();
    const std::uint32_t indexes[6] = {0, 1, 0, 1, 1, 0};
    const std::vector<std::uint8_t> rows = PackRows(form, indexes);
    packed.insert(packed.end(), rows.begin(), rows.end());

    const std::vector<std::uint8_t> file = BmpFileFromPackedDib(packed);
    // The loads below read at fixed offsets, so a result of the wrong size must end the test here.
    ASSERT_EQ(file.size(), kBitmapFileHeaderBytes + packed.size());
    EXPECT_EQ(LoadLe16(&file[kFileTypeOffset]), kBitmapFileType);
    EXPECT_EQ(LoadLe32(&file[kFileSizeOffset]), file.size());
    EXPECT_EQ(LoadLe32(&file[kFileOffBitsOffset]), kBitmapFileHeaderBytes + pixelOffset);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + kBitmapFileHeaderBytes, file.end()), packed);
}

TEST(BmpFileForm, BlocksWithoutAMeasurableLayoutHaveNoFileForm) {
    const SmallDib dib;
    std::vector<std::uint8_t> core = dib.Packed();
    // The first four bytes of a DIB give its header's size, which tells the kind of header. Only
    // that field changes, so the refusal cannot come from missing data. The case before it is one
    // byte short of the 40-byte header.
    StoreLe32(core.data(), kBitmapCoreHeaderBytes);
    const std::vector<std::uint8_t> cases[] = {
        {},
        std::vector<std::uint8_t>(dib.info.begin(), dib.info.begin() + 39),
        core,
    };
    for (const auto& packed : cases) EXPECT_TRUE(BmpFileFromPackedDib(packed).empty());
}

TEST(BmpFileForm, GapBeforeTheRowsIsLeftOut) {
    const SmallDib dib;
    BmpForm gapped = dib.form;
    // A packed DIB has no field for where its pixels start, so its rows must follow the header and
    // colour table directly. The six bytes therefore have to go.
    gapped.gap = 6;
    const std::vector<std::uint8_t> file = MakeBmpFile(gapped, dib.rows);
    EXPECT_EQ(BlockBytes(PackedDibFromBmpFile(file)), dib.Packed());
}

// A header the layout cannot measure is passed on whole, for the import to judge.
TEST(BmpFileForm, UnmeasurableHeaderIsPassedOnAsItStands) {
    SmallDib dib;
    // MakeBmpFile writes a new header from the changed form, while dib.rows keeps the bytes packed
    // for the old width.
    dib.form.width = -3;
    const std::vector<std::uint8_t> file = MakeBmpFile(dib.form, dib.rows);
    EXPECT_EQ(BlockBytes(PackedDibFromBmpFile(file)),
              std::vector<std::uint8_t>(file.begin() + kBitmapFileHeaderBytes, file.end()));
}

TEST(BmpFileForm, MalformedFilesAreRefusedByName) {
    const SmallDib dib;
    const std::vector<std::uint8_t> good = MakeBmpFile(dib.form, dib.rows);
    // Copies the good file and changes only its pixel offset, so each offset case has one thing
    // wrong.
    auto withOffBits = [&](std::uint32_t offBits) {
        std::vector<std::uint8_t> file = good;
        StoreLe32(file.data() + kFileOffBitsOffset, offBits);
        return file;
    };
    std::vector<std::uint8_t> notBm = good;
    // The first byte stays right, so both letters of the type have to be checked.
    notBm[1] = 'A';
    const std::size_t headerEnd = kBitmapFileHeaderBytes + dib.info.size();
    // The cuts stop one byte short of the 14-byte file header and of the 40-byte info header (14 +
    // 39 = 53). The offsets sit just outside the allowed range: headerEnd - 1 is 53, the info
    // header's last byte, and size + 1 is past the end. 0xFFFFFFFF would wrap to a small number if
    // anything were added to it in 32 bits.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        PictureCause why;
    } const cases[] = {
        {"empty", {}, PictureCause::notBmp},
        {"not BM", notBm, PictureCause::notBmp},
        {"inside the file header",
         {good.begin(), good.begin() + 13},
         PictureCause::truncatedHeader},
        {"inside the info header",
         {good.begin(), good.begin() + 53},
         PictureCause::truncatedHeader},
        {"offset inside the file header", withOffBits(10), PictureCause::badPixelOffset},
        {"offset inside the info header", withOffBits(headerEnd - 1), PictureCause::badPixelOffset},
        {"offset past the end", withOffBits(static_cast<std::uint32_t>(good.size() + 1)),
         PictureCause::badPixelOffset},
        {"largest offset", withOffBits(0xFFFFFFFF), PictureCause::badPixelOffset},
    };
    for (const Case& c : cases) {
        const Result<GlobalMemory> block = PackedDibFromBmpFile(c.file);
        // An accepted file has no failure to read, so the test stops here instead of asking for
        // one.
        ASSERT_FALSE(block) << c.name;
        EXPECT_EQ(block.failure().picture, c.why) << c.name;
    }
}

}  // namespace
}  // namespace quorvel
