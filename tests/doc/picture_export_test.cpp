/*
 * Checks what a document exports from its 320 by 200 picture: the packed DIB block, the BMP file
 * and the bitmap object. The tests put 16-bit words into the document's m_vram, then compare the
 * exported bytes with headers and offsets worked out by hand. The saved file has to equal the
 * packed DIB behind a 14-byte file header, so the two are also checked against each other. Outside
 * Windows, a lowered file-size limit makes a save fail partway.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include <algorithm>
#include <cstring>

#include "doc/picture_export.h"
#include "support/picture_fixtures.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using testing::ReadBytes;
using testing::SetPictureWord;
using testing::TempDir;
using testing::WriteBytes;

std::vector<std::uint8_t> PackedBytes(CQuorvelDoc& doc, std::uint32_t* headerSize = nullptr,
                                      std::uint32_t* dataSize = nullptr) {
    // A null block gives an empty vector, so a caller that indexes must check the size first. The
    // lock is declared after the block and so is released before it, once the returned copy has
    // been made.
    const GlobalMemory block = doc.CreatePackedDib(headerSize, dataSize);
    if (!block) return {};
    const GlobalMemoryLock lock = block.Lock();
    return {lock.Bytes().begin(), lock.Bytes().end()};
}

class Export : public testing::PictureDocTest {
protected:
    std::vector<std::uint8_t> SavedFile() {
        EXPECT_TRUE(doc.SaveBmpFile(dir / "out.bmp"));
        return ReadBytes(dir / "out.bmp");
    }
    TempDir dir;
};

struct ConversionCase {
    std::uint16_t grb;
    std::uint16_t rgb565;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << std::hex << c.grb; }

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, EveryPixelCarriesAllSixteenBits) {
    CQuorvelDoc doc;
    doc.OnNewDocument();
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) SetPictureWord(doc.m_vram, x, y, GetParam().grb);
    const auto packed = PackedBytes(doc);
    // Stops on a failed export, whose empty vector would let the loop below pass without comparing
    // anything.
    ASSERT_EQ(packed.size(), kPackedPictureBytes);
    for (std::size_t at = kPictureInfoBytes; at < packed.size(); at += 2)
        ASSERT_EQ(LoadLe16(&packed[at]), GetParam().rgb565) << at;
}

// The source word holds six bits of green, then five of red and five of blue; the result is 5-6-5
// with red on top. 0x1234 splits into green 4, red 17 and blue 20, so it becomes 0x8800 + 0x0080 +
// 0x0014 = 0x8894. 0x8000 and 0x0200 set just the top bit of green and of red.
INSTANTIATE_TEST_SUITE_P(
    Words, Conversion,
    ::testing::Values(ConversionCase{0x0000, 0x0000}, ConversionCase{0xFC00, 0x07E0},
                      ConversionCase{0x03E0, 0xF800}, ConversionCase{0x001F, 0x001F},
                      ConversionCase{0xFFFF, 0xFFFF}, ConversionCase{0x8000, 0x0400},
                      ConversionCase{0x0200, 0x8000}, ConversionCase{0x1234, 0x8894}));

TEST_F(Export, PackedDibHeaderAndMasks) {
    std::uint32_t headerSize = 0, dataSize = 0;
    const auto packed = PackedBytes(doc, &headerSize, &dataSize);
    ASSERT_EQ(packed.size(), 128052u);
    EXPECT_EQ(headerSize, 52u);
    EXPECT_EQ(dataSize, 128000u);
    // Little-endian fields: 0x40, 1 is the width 320, the positive height 200 means bottom-up
    // rows, and compression 3 is BI_BITFIELDS, which puts three colour masks after the 40-byte
    // header: 40 + 12 = 52.
    const std::uint8_t expected[52] = {40, 0,    0,  0, 0x40, 1,    0, 0, 200,  0, 0, 0,
                                       1,  0,    16, 0, 3,    0,    0, 0,  // to biCompression
                                       0,  0,    0,  0,                    // biSizeImage
                                       0,  0,    0,  0, 0,    0,    0, 0, 0,    0, 0, 0,
                                       0,  0,    0,  0,  // to biClrImportant
                                       0,  0xF8, 0,  0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
    for (std::size_t i = 0; i < 52; ++i) {
        if (i >= kBiSizeImageOffset && i < kBiSizeImageOffset + 4) continue;
        EXPECT_EQ(packed[i], expected[i]) << i;
    }
    // The section's own report of its pixel bytes, or 0.
    const std::uint32_t sizeImage = LoadLe32(&packed[kBiSizeImageOffset]);
    EXPECT_TRUE(sizeImage == 0 || sizeImage == 128000) << sizeImage;
    // Neither count wanted: the same block.
    EXPECT_EQ(PackedBytes(doc), packed);
    ExpectUntouched();
}

// The picture's corners in the bottom-up rows of the packed DIB and the BMP file.
TEST_F(Export, RowsAreStoredBottomUp) {
    SetPictureWord(doc.m_vram, 0, 0, 0x0001);                                   // top-left
    SetPictureWord(doc.m_vram, 0, kPictureHeight - 1, 0x0002);                  // bottom-left
    SetPictureWord(doc.m_vram, kPictureWidth - 1, 0, 0x0003);                   // top-right
    SetPictureWord(doc.m_vram, kPictureWidth - 1, kPictureHeight - 1, 0x0004);  // bottom-right
    const auto packed = PackedBytes(doc);
    const auto file = SavedFile();
    ASSERT_EQ(packed.size(), 128052u);
    ASSERT_EQ(file.size(), 128066u);
    // A row takes 640 bytes, so the top row starts at 52 + 199 * 640 = 127412 and its last word is
    // 638 further on, at 128050.
    struct {
        std::size_t packedOffset;
        std::uint16_t word;
    } const corners[] = {{127412, 1}, {52, 2}, {128050, 3}, {52 + 638, 4}};
    for (const auto& c : corners) {
        EXPECT_EQ(LoadLe16(&packed[c.packedOffset]), c.word) << c.packedOffset;
        EXPECT_EQ(LoadLe16(&file[c.packedOffset + 14]), c.word) << c.packedOffset;
    }

    const auto bitmap = doc.CreatePictureBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 320);
    EXPECT_EQ(bitmap->Height(), 200);
    // Blue 1 of 31 read back through the 5-6-5 masks at the top-left.
    EXPECT_EQ(bitmap->GetPixel(0, 0), 0x080000u);
    EXPECT_EQ(bitmap->GetPixel(0, 199), 0x100000u);
}

TEST_F(Export, SpareBytesNeverAppear) {
    const auto packed = PackedBytes(doc);
    const auto file = SavedFile();
    // Only bytes past the pixels change, so both exports must match the copies taken before.
    std::fill(doc.m_vram.begin() + kPictureBytes, doc.m_vram.end(), 0x5A);
    EXPECT_EQ(PackedBytes(doc), packed);
    EXPECT_EQ(SavedFile(), file);
}

TEST_F(Export, BmpFileIsTheFileHeaderAndThePackedDib) {
    const auto packed = PackedBytes(doc);
    // A longer file of the same name is replaced whole.
    WriteBytes(dir / "out.bmp", std::vector<std::uint8_t>(300000, 0x77));
    const auto file = SavedFile();
    ASSERT_EQ(file.size(), 128066u);
    // The size field 0x0001F442 is 128066, and the pixel offset 0x42 is 66, the 14 + 52 bytes of
    // headers; 0x28 then begins the DIB header.
    const std::uint8_t start[] = {0x42, 0x4D, 0x42, 0xF4, 0x01, 0x00, 0x00, 0x00, 0x00,
                                  0x00, 0x42, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00};
    EXPECT_TRUE(std::equal(std::begin(start), std::end(start), file.begin()));
    EXPECT_TRUE(std::equal(packed.begin(), packed.end(), file.begin() + 14));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.bmp"});
    ExpectUntouched();
}

#ifndef _WIN32  // The file-size limit of POSIX; Windows has none to set.
// Writes fail past a file-size limit, as on a full disk; a signal would otherwise end the test.
class FileSizeLimit {
public:
    // The signal is ignored before the limit drops. Only the soft limit changes, since an
    // unprivileged process could not raise a lowered hard limit again in the destructor.
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldHandler = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int);
};

TEST_F(Export, FailedWriteLeavesTheExistingFileAndNoTemporary) {
    const std::vector<std::uint8_t> existing(1000, 0x33);
    WriteBytes(dir / "out.bmp", existing);
    {
        // 65536 bytes are fewer than the 128066 the save needs, so it cannot finish. The limit
        // holds for the whole process, so the block ends it before the later steps.
        const FileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(doc.SaveBmpFile(dir / "out.bmp"));
    }
    EXPECT_EQ(ReadBytes(dir / "out.bmp"), existing);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.bmp"});

    // The save must neither succeed nor create the absent folder.
    EXPECT_FALSE(doc.SaveBmpFile(dir / "no-such-folder" / "out.bmp"));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.bmp"});
    ExpectUntouched();
}
#endif

}  // namespace
}  // namespace quorvel
