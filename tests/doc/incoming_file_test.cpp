/*
 * Checks how a file is told to be a disk image or a picture before it is opened. The answer has to
 * come from the content, so the cases give files misleading extensions or none at all. Where the
 * file is refused, the failure must match the one that the document's own reader gives for the
 * same file, so a user sees the same cause by either way.
 */
#include "doc/incoming_file.h"

#include <gtest/gtest.h>

#include <optional>

#include "disk/d88_layout.h"
#include "doc/quorvel_doc.h"
#include "support/bmp_writer.h"
#include "support/picture_encoders.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

testing::Rgba Pixel(int x, int y) { return testing::Opaque(testing::Busy(x, y)); }

TEST(IncomingFile, ToldByContentWhateverTheName) {
    TempDir dir;
    CQuorvelDoc saved;
    ASSERT_TRUE(saved.OnSaveDocument(dir / "disk.d88").ok());
    std::vector<std::uint8_t> disk = ReadBytes(dir / "disk.d88");
    // The reader does not compare the disk's name, so a name like a picture's signature stays
    // a disk image's; and a damaged disk image is one still, refused by the reader itself.
    std::vector<std::uint8_t> namedBm = disk;
    // These two bytes open a BMP file, but in a disk image they are the start of the disk's name.
    namedBm[0] = 'B';
    namedBm[1] = 'M';
    std::vector<std::uint8_t> cut(disk.begin(), disk.begin() + d88::kDiskHeaderBytes + 10);
    std::vector<std::uint8_t> badMedia = disk;
    // Flipping all eight bits makes sure the media type differs from the valid one, whatever that
    // is.
    badMedia[d88::kMediaTypeOffset] ^= 0xFF;

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::optional<IncomingFile> kind;  // none: refused
    };
    const Case cases[] = {
        {"disk.jpg", disk, IncomingFile::diskImage},
        {"bm.d88", namedBm, IncomingFile::diskImage},
        {"cut.d88", cut, IncomingFile::diskImage},
        {"empty.d88", {}, IncomingFile::diskImage},
        {"photo.d88", testing::EncodeJpeg(64, 40, testing::Busy), IncomingFile::picture},
        {"photo", testing::EncodePng(30, 20, Pixel), IncomingFile::picture},
        {"photo.gif",
         testing::EncodeGif(30, 20,
                            [](int x, int y) { return static_cast<std::uint8_t>((x + y) % 4); }),
         IncomingFile::picture},
        {"photo.webp", testing::EncodeWebp(30, 20, Pixel), IncomingFile::picture},
        {"photo.bmp", testing::Bmp24(30, 20, testing::Busy), IncomingFile::picture},
        {"media.d88", badMedia, std::nullopt},
        {"short.d88", {9, 9, 9, 9}, std::nullopt},
        {"text.txt", std::vector<std::uint8_t>(2000, 'x'), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir / c.name, c.bytes);
        const Result<IncomingFile> told = TellIncomingFile(dir / c.name);
        // Asserted rather than expected, because the lines below take the value or the failure
        // according to c.kind, and each exists only in its own case.
        ASSERT_EQ(told.ok(), c.kind.has_value());
        if (c.kind) {
            EXPECT_EQ(told.value(), *c.kind);
            continue;
        }
        // The reader's own failure for the file.
        CQuorvelDoc reader;
        const Result<> read = reader.OnOpenDocument(dir / c.name);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(told.failure().kind, Failure::Kind::formatError);
        EXPECT_EQ(told.failure().detail, read.failure().detail);
        EXPECT_EQ(told.failure().path, dir / c.name);
    }
}

TEST(IncomingFile, FilesThatCannotBeReadFailWithTheirCause) {
    TempDir dir;
    // A directory exists under its path but cannot be read as a file, which is a different way to
    // fail from a missing name.
    std::filesystem::create_directory(dir / "folder.d88");
    for (const char* name : {"missing.jpg", "folder.d88"}) {
        SCOPED_TRACE(name);
        const Result<IncomingFile> told = TellIncomingFile(dir / name);
        ASSERT_FALSE(told.ok());
        CQuorvelDoc reader;
        const Result<> read = reader.OnOpenDocument(dir / name);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(told.failure().kind, Failure::Kind::fileError);
        // The cause is compared with the reader's instead of a fixed value, so the test holds
        // whatever cause the platform reports for opening a directory.
        EXPECT_EQ(told.failure().fileCause, read.failure().fileCause);
    }
}

}  // namespace
}  // namespace quorvel
