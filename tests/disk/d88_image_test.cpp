/*
 * Checks that a VRAM image written as a D88 disk image has the exact bytes expected, reads back
 * unchanged, and is refused when a checked byte is wrong or the file is cut. WriteImage and
 * ReadImage run the writer and reader over memory files, so no test touches the disk. The reader
 * tests start from an image the writer made and then alter, extend or shorten it, so they depend
 * on the writer being right. The writer tests guard that with fixed sizes, offsets and checksums.
 */
#include "disk/d88_image.h"

#include <gtest/gtest.h>

#include <ostream>

#include <numeric>

#include "disk/boot_loader.h"
#include "framework/file.h"
#include "platform/crc32.h"

namespace quorvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The result is formed before ar is destroyed, so the bytes must already have reached file when
// WriteD88Image returns.
Bytes WriteImage(const VramImage& vram) {
    CMemFile file;
    CArchive ar(file, CArchive::store);
    WriteD88Image(ar, vram);
    return file.Data();
}

VramImage PatternImage() {
    VramImage vram;
    std::uint32_t x = 12345;
    // The generator wraps modulo 2^32 from a fixed seed, so each run gets the same picture. Bits
    // 16 to 23 are taken because the lowest byte repeats every 256 steps: each 256-byte sector
    // would then be alike, and swapped sectors would go unnoticed.
    for (auto& b : vram) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return vram;
}

// Reads an image; returns the error the reader found, if any.
std::optional<D88Error> ReadImage(const Bytes& image, VramImage& vram) {
    CMemFile file(image);
    CArchive ar(file, CArchive::load);
    // Only format errors become a return value; any other exception leaves this function and fails
    // the calling test.
    try {
        ReadD88Image(ar, vram);
    } catch (const D88FormatException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
        return e.m_error;
    }
    return std::nullopt;
}

TEST(BootLoader, BytesMatchTheirCheckValues) {
    // The sum starts from an int, so it is not cut to a byte. It does not depend on the order of
    // the bytes; the CRC does.
    EXPECT_EQ(std::accumulate(kBootLoader.begin(), kBootLoader.end(), 0), 13321);
    EXPECT_EQ(Crc32(kBootLoader), 0xBAA26509u);
    EXPECT_EQ(kBootLoader.front(), 0x26);
    EXPECT_EQ(kBootLoader[kBootFinalLoopOffset], 0x18);
    EXPECT_EQ(kBootLoader[kBootFinalLoopOffset + 1], 0xFE);
}

TEST(D88Writer, NewDocumentImageIsByteExact) {
    const Bytes image = WriteImage(VramImage{});
    // The size is 688 header bytes plus 1344 records of 16 + 256 bytes: 688 + 1344 * 272 = 366256.
    // A wrong size ends the test here, before the fixed offsets below are read.
    ASSERT_EQ(image.size(), 366256u);
    EXPECT_EQ(Crc32(image), 0x531F5AC3u);

    // Numbers are little-endian. Bytes 28 to 31 hold the disk size, 0x000596B0 = 366256. The track
    // table starts at byte 32 with 0x2B0 = 688, and each entry adds 0x1100 = 4352, which is 16
    // records of 272 bytes.
    const Bytes head = {0x56, 0x41, 0x42, 0x00, 0,    0,    0,    0,    0,    0,    0,    0,
                        0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                        0,    0,    0,    0,    0xB0, 0x96, 0x05, 0x00, 0xB0, 0x02, 0x00, 0x00,
                        0xB0, 0x13, 0x00, 0x00, 0xB0, 0x24, 0x00, 0x00, 0xB0, 0x35, 0x00, 0x00};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), image.begin()));
    // Cylinder 0, side 0, sector 1 (sectors count from 1), size code 1, then 16 sectors in the
    // track as a 16-bit number. The last two bytes are the data size, 0x0100 = 256.
    const Bytes record0 = {0, 0, 1, 1, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_TRUE(std::equal(record0.begin(), record0.end(), image.begin() + d88::RecordOffset(0)));
    Bytes record1 = record0;
    record1[2] = 2;
    EXPECT_TRUE(std::equal(record1.begin(), record1.end(), image.begin() + d88::RecordOffset(1)));
    EXPECT_EQ(Crc32(std::span(image).subspan(d88::RecordOffset(0) + d88::kSectorHeaderBytes,
                                             d88::kSectorBytes)),
              0x3A1C6F72u);
    // The last used track entry, 83, is put together from its low three bytes: 688 + 83 * 4352 =
    // 361904.
    EXPECT_EQ(image[32 + 4 * 83] | image[33 + 4 * 83] << 8 | image[34 + 4 * 83] << 16, 361904);
}

TEST(D88Writer, VramBytesLieAtTheirOffsetsAndOtherSectorsAreZero) {
    const VramImage vram = PatternImage();
    const Bytes image = WriteImage(vram);
    // Written out rather than through the layout's functions, so that it checks them too.
    for (std::size_t i = 0; i < vram.size(); ++i)
        ASSERT_EQ(image[688 + 272 * (i / 256 + 1) + 16 + i % 256], vram[i]) << i;
    // Record 0 is the boot sector, so the picture starts in record 1: 688 + 272 + 16 = 976. Byte
    // 131071 is the last one of record 512: 688 + 272 * 512 + 16 + 255 = 140223.
    EXPECT_EQ(image[976], vram[0]);
    EXPECT_EQ(image[1248], vram[256]);
    EXPECT_EQ(image[140223], vram[131071]);
    // Records 513 to 1343 follow the picture. Their data is zero, but they still need proper
    // sector ids.
    for (int s = 513; s < 1344; ++s) {
        auto data = std::span(image).subspan(d88::RecordOffset(s) + d88::kSectorHeaderBytes,
                                             d88::kSectorBytes);
        ASSERT_TRUE(std::all_of(data.begin(), data.end(), [](auto b) { return b == 0; })) << s;
        d88::SectorId id = d88::RecordId(s);
        ASSERT_EQ(image[d88::RecordOffset(s) + d88::kSectorCylinderOffset], id.cylinder);
        ASSERT_EQ(image[d88::RecordOffset(s) + d88::kSectorSideOffset], id.side);
        ASSERT_EQ(image[d88::RecordOffset(s) + d88::kSectorNumberOffset], id.sector);
    }
}

TEST(D88Reader, RoundTripAndIgnoredBytes) {
    const VramImage vram = PatternImage();
    Bytes image = WriteImage(vram);
    image[1] = 'X';                                                     // disk name
    image[20] = 0x77;                                                   // reserved header bytes
    image[d88::RecordOffset(0) + d88::kSectorHeaderBytes + 5] ^= 0xFF;  // boot sector data
    image[d88::RecordOffset(700) + 16] = 9;  // data of a sector after the picture
    // The disk size field is not updated, so the file is now longer than its header says and must
    // still load.
    image.insert(image.end(), 1000, 0xEE);   // bytes after the last record
    VramImage read{};
    EXPECT_EQ(ReadImage(image, read), std::nullopt);
    EXPECT_EQ(read, vram);
}

// One byte to overwrite in a valid image, and the error it must cause. The offset counts from the
// start of the file. The value must differ from the byte already there, or the image stays valid
// and the case fails.
struct Mismatch {
    const char* name;
    std::size_t offset;
    std::uint8_t value;
    D88Error error;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Mismatch& c, std::ostream* os) { *os << c.name; }

class D88ReaderMismatch : public ::testing::TestWithParam<Mismatch> {};

TEST_P(D88ReaderMismatch, IsRefusedWithItsError) {
    Bytes image = WriteImage(VramImage{});
    image[GetParam().offset] = GetParam().value;
    VramImage vram{};
    EXPECT_EQ(ReadImage(image, vram), GetParam().error);
}

// Fields below 16 lie in the record's header. For example, R(1, 14) is 688 + 272 + 14 = 974, the
// low byte of that record's data size.
constexpr std::size_t R(int record, std::size_t field) { return d88::RecordOffset(record) + field; }

// Two-byte and four-byte fields are also changed in a higher byte, so comparing the low byte alone
// is not enough: dataSizeHigh turns 256 into 512. Entries past track 83 must stay zero up to byte
// 687, the table's end. The names become part of the test names, so they must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    AllFields, D88ReaderMismatch,
    ::testing::Values(Mismatch{"writeProtect", 26, 0x10, D88Error::writeProtected},
                      Mismatch{"media", 27, 0x10, D88Error::mediaType},
                      Mismatch{"diskSize", 28, 0xB1, D88Error::diskSize},
                      Mismatch{"diskSizeHigh", 31, 0x01, D88Error::diskSize},
                      Mismatch{"trackEntry0", 32, 0xB1, D88Error::trackTable},
                      Mismatch{"trackEntry83", 32 + 4 * 83 + 1, 0x00, D88Error::trackTable},
                      Mismatch{"unusedTrackEntry", 32 + 4 * 84, 0x01, D88Error::trackTable},
                      Mismatch{"lastTrackEntryByte", 687, 0x01, D88Error::trackTable},
                      Mismatch{"cylinder", R(40, 0), 0x05, D88Error::sectorId},
                      Mismatch{"side", R(17, 1), 0x00, D88Error::sectorId},
                      Mismatch{"sectorOrder", R(3, 2), 0x03, D88Error::sectorId},
                      Mismatch{"bootSectorId", R(0, 2), 0x02, D88Error::sectorId},
                      Mismatch{"sizeCode", R(600, 3), 0x02, D88Error::sizeCode},
                      Mismatch{"sectorCount", R(1343, 4), 0x11, D88Error::sectorCount},
                      Mismatch{"sectorCountHigh", R(5, 5), 0x01, D88Error::sectorCount},
                      Mismatch{"density", R(9, 6), 0x40, D88Error::density},
                      Mismatch{"deleted", R(100, 7), 0x10, D88Error::deletedMark},
                      Mismatch{"status", R(512, 8), 0xA0, D88Error::sectorStatus},
                      Mismatch{"reserved", R(1000, 13), 0x01, D88Error::sectorReserved},
                      Mismatch{"dataSize", R(1, 14), 0x01, D88Error::dataSize},
                      Mismatch{"dataSizeHigh", R(1342, 15), 0x02, D88Error::dataSize}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(D88Reader, CutFilesFail) {
    const Bytes image = WriteImage(PatternImage());
    // The cuts fall in the header, right after it, inside the first record's header, just past the
    // picture and one byte before the end. The last two leave the whole picture in the file, so
    // the reader must go on through all records even when it has every VRAM byte.
    for (std::size_t length : {std::size_t{0}, std::size_t{100}, std::size_t{687}, std::size_t{688},
                               std::size_t{700}, d88::RecordOffset(513) + 3, image.size() - 1}) {
        Bytes cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length));
        VramImage vram{};
        EXPECT_EQ(ReadImage(cut, vram), D88Error::truncated) << length;
    }
}

}  // namespace
}  // namespace quorvel
