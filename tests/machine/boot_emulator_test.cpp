/*
 * Runs the boot sector of a generated disk image in an emulator and compares what its loader puts
 * into the board's memory with the picture the image was made from. The image is built once and
 * shared; the damage tests change a copy and expect the run to stop at the record they broke. The
 * loader ends in a loop and does not return, so every run is given a bound on its instructions.
 */
#include "machine/boot_emulator.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>

#include "disk/d88_image.h"
#include "disk/d88_layout.h"
#include "framework/file.h"
#include "support/looping_reader_disk.h"

namespace quorvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kTrackEntryBytes = 4;

// Every byte distinct from its neighbours' positions, spare bytes included, so that a sector
// read out of order or copied to the wrong bank cannot go unnoticed.
const VramImage& Pattern() {
    // Built on first use and the same in every run, so a failure can be repeated.
    static const VramImage vram = [] {
        VramImage v;
        // The start value must not be zero: shifts and exclusive ors would then give zero for
        // ever.
        std::uint32_t x = 0x9E3779B9u;
        for (auto& b : v) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b = static_cast<std::uint8_t>(x);
        }
        return v;
    }();
    return vram;
}

// Callers get the shared image by constant reference; whoever wants to damage it has to copy it
// first.
const Bytes& WrittenImage() {
    static const Bytes image = [] {
        CMemFile file;
        CArchive ar(file, CArchive::store);
        WriteD88Image(ar, Pattern());
        return file.Data();
    }();
    return image;
}

// Counts the sides within each cylinder, which is how errorTrack numbers tracks.
int TrackOf(int record) {
    const d88::SectorId id = d88::RecordId(record);
    return id.cylinder * d88::kSides + id.side;
}

class BoardAtSelector : public ::testing::TestWithParam<int> {};

TEST_P(BoardAtSelector, FourBanksHoldTheVramImage) {
    const BootRunResult r = RunBootSector(WrittenImage(), GetParam(), kBootInstructionLimit);
    EXPECT_EQ(r.error, BootError::none);
    EXPECT_TRUE(r.reachedFinalLoop);
    EXPECT_TRUE(r.boardWritten);
    EXPECT_EQ(r.foundSelector, GetParam());
    EXPECT_EQ(r.sectorsRead, d88::kVramRecords);
    // Asserted first, because std::equal walks the whole board memory and would run past the end
    // of the pattern if the board's were longer.
    ASSERT_EQ(r.boardMemory.size(), kVramImageBytes);
    EXPECT_TRUE(std::equal(r.boardMemory.begin(), r.boardMemory.end(), Pattern().begin()));
}

INSTANTIATE_TEST_SUITE_P(AllSelectors, BoardAtSelector, ::testing::ValuesIn(kBoardSelectors));

TEST(NoBoard, NothingIsLoadedAndTheLoaderStops) {
    const BootRunResult r = RunBootSector(WrittenImage(), std::nullopt, kBootInstructionLimit);
    EXPECT_EQ(r.error, BootError::none);
    EXPECT_TRUE(r.reachedFinalLoop);
    EXPECT_FALSE(r.boardWritten);
    EXPECT_EQ(r.foundSelector, std::nullopt);
    // The boot sector itself is not counted, although it had to be loaded for the loader to run.
    EXPECT_EQ(r.sectorsRead, 0);
    EXPECT_TRUE(std::all_of(r.boardMemory.begin(), r.boardMemory.end(),
                            [](std::uint8_t b) { return b == 0; }));
}

TEST(BootRun, StopsAtTheInstructionBoundAndRefusesUnknownSelectors) {
    // Reaching the bound is no error: the run just ends after exactly 1000 instructions, before
    // the final loop.
    const BootRunResult bounded = RunBootSector(WrittenImage(), 4, 1000);
    EXPECT_EQ(bounded.error, BootError::none);
    EXPECT_FALSE(bounded.reachedFinalLoop);
    EXPECT_EQ(bounded.instructions, 1000u);

    EXPECT_EQ(RunBootSector(WrittenImage(), 2, kBootInstructionLimit).error,
              BootError::boardSelector);
}

// Puts the lowest byte first: 128 in two bytes becomes 0x80, 0x00. The range is not checked, so at
// + bytes must lie within the image.
void PutLe(Bytes& image, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) image[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

struct DamageCase {
    const char* name;
    void (*damage)(Bytes&);
    BootError error;
    int record;  // the sector record whose read fails
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// Each case spoils one place and names the first record whose read meets it. A bad table entry
// hides a whole track, so for entry 3 that is the track's first record, 3 * kSectorsPerTrack.
const DamageCase kDamageCases[] = {
    {"CutInsideDiskHeader", [](Bytes& b) { b.resize(d88::kDiskHeaderBytes - 1); },
     BootError::imageTooShort, 0},
    {"BootSectorRenumbered",
     [](Bytes& b) { b[d88::RecordOffset(0) + d88::kSectorNumberOffset] = 17; },
     BootError::sectorNotFound, 0},
    {"VramSectorMissingFromItsTrack",
     [](Bytes& b) { b[d88::RecordOffset(300) + d88::kSectorNumberOffset] = 17; },
     BootError::sectorNotFound, 300},
    {"TrackEntryZero",
     [](Bytes& b) { PutLe(b, d88::kTrackTableOffset + kTrackEntryBytes * 3, 0, 4); },
     BootError::trackEntry, 3 * d88::kSectorsPerTrack},
    {"TrackEntryPastTheEnd",
     [](Bytes& b) { PutLe(b, d88::kTrackTableOffset + kTrackEntryBytes * 7, 0xFFFFFF00u, 4); },
     BootError::trackEntry, 7 * d88::kSectorsPerTrack},
    {"SectorDataShort",
     [](Bytes& b) { PutLe(b, d88::RecordOffset(200) + d88::kSectorDataSizeOffset, 128, 2); },
     BootError::sectorSize, 200},
    {"CutInsideVramSector", [](Bytes& b) { b.resize(d88::RecordOffset(400) + 100); },
     BootError::sectorOverrun, 400},
};

class DamagedImage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedImage, IsReportedAtTheFailingRead) {
    const DamageCase& c = GetParam();
    Bytes image = WrittenImage();
    c.damage(image);
    const BootRunResult r = RunBootSector(image, 8, kBootInstructionLimit);
    EXPECT_EQ(r.error, c.error) << BootErrorText(r.error);
    EXPECT_EQ(r.errorTrack, TrackOf(c.record));
    EXPECT_EQ(r.errorSector, d88::RecordId(c.record).sector);
    // Record 0 is the boot sector and is not counted, so a failure at record 300 leaves 299
    // sectors read; for record 0 the maximum turns -1 into 0.
    EXPECT_EQ(r.sectorsRead, std::max(c.record - 1, 0));
    EXPECT_FALSE(r.reachedFinalLoop);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedImage, ::testing::ValuesIn(kDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                             return info.param.name;
                         });

TEST(BootRun, SearchesEachTrackOnceHoweverOftenTheLoaderReads) {
    constexpr int kRecords = 64;
    const BootRunResult r = RunBootSector(testing::LoopingReaderDisk(kRecords), 4, 4000);
    EXPECT_EQ(r.error, BootError::none) << BootErrorText(r.error);
    // At five instructions a read, 4000 allow about 800 reads, so 500 leaves ample room for the
    // set-up.
    EXPECT_GT(r.sectorsRead, 500);  // five instructions a read
    // The 64 records are each visited once in total; a fresh search for every read would visit far
    // more.
    EXPECT_EQ(r.recordsVisited, std::uint64_t{kRecords});
}

}  // namespace
}  // namespace quorvel
