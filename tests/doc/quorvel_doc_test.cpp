/*
 * Checks how a document is reset, saved, and filled from RAM files and disk images. The fixture
 * gives the image a known pattern and keeps a copy in before, so a test can tell a kept image from
 * a replaced or blackened one. Files are made in a temporary folder, and the attached view counts
 * the updates that a load causes.
 */
#include "doc/quorvel_doc.h"

#include "disk/d88_layout.h"

#include <gtest/gtest.h>

#include "support/counting_view.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using testing::CountingView;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// A document whose image is a known pattern, with one view attached.
class DocTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc.OnNewDocument();
        // Writing m_vram directly does not raise the modified flag, which the failed loads below
        // rely on when they expect it clear.
        for (std::size_t i = 0; i < doc.m_vram.size(); ++i)
            doc.m_vram[i] = static_cast<std::uint8_t>(i * 7);
        before = doc.m_vram;
        doc.AddView(&view);
    }

    // Differs from the fixture's pattern at every offset: i * 13 + 1 and i * 7 are 6 * i + 1
    // apart, which is odd and so not a multiple of 256. At offset 20 the ramp has 261 - 256 = 5
    // and the pattern 140. A single byte left over from the old image would therefore show.
    std::vector<std::uint8_t> Ramp(std::size_t n) {
        std::vector<std::uint8_t> bytes(n);
        for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + 1);
        return bytes;
    }

    TempDir dir;
    CQuorvelDoc doc;
    CountingView view;
    VramImage before;
};

TEST_F(DocTest, NewDocumentIsBlackAndKeepsTheDiffusionSwitch) {
    // A fresh document starts with the switch on, so only the off state can show that a reset
    // keeps it.
    doc.m_bDiffusion = false;
    doc.SetModifiedFlag(true);
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.m_vram, VramImage{});
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.m_bDiffusion);
    EXPECT_TRUE(doc.GetTitle().empty());
    EXPECT_TRUE(CQuorvelDoc().m_bDiffusion);
}

TEST_F(DocTest, RamFileOfAtLeastTheImageSizeReplacesTheWholeImage) {
    // The longer file has 5000 bytes past the image, which the load ignores.
    for (std::size_t size : {kVramImageBytes, kVramImageBytes + 5000}) {
        const auto bytes = Ramp(size);
        WriteBytes(dir / "x.ram", bytes);
        doc.SetModifiedFlag(false);
        const int updates = view.updates;
        EXPECT_TRUE(doc.LoadRamFile(dir / "x.ram"));
        EXPECT_TRUE(std::equal(doc.m_vram.begin(), doc.m_vram.end(), bytes.begin()));
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(view.updates, updates + 1);
    }
}

TEST_F(DocTest, FailedRamLoadLeavesImageAndFlagButRepaints) {
    WriteBytes(dir / "short.ram", Ramp(1000));
    WriteBytes(dir / "empty.ram", {});
    // Too short, empty, missing, and a folder in place of a file: each is refused, yet the view is
    // still updated once.
    for (const auto& path :
         {dir / "short.ram", dir / "empty.ram", dir / "missing.ram", dir.path()}) {
        const int updates = view.updates;
        EXPECT_FALSE(doc.LoadRamFile(path)) << path;
        EXPECT_EQ(doc.m_vram, before) << path;
        EXPECT_FALSE(doc.IsModified()) << path;
        EXPECT_EQ(view.updates, updates + 1) << path;
    }
}

TEST_F(DocTest, DiskImageRoundTripKeepsEveryByte) {
    doc.m_vram[1] = 0xFC;  // full green in the first word: stored 00h FCh
    doc.m_vram[0] = 0x00;
    // The copy is taken again because the two bytes above have changed since SetUp.
    before = doc.m_vram;
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(doc.OnSaveDocument(dir / "pic.d88").ok());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(ReadBytes(dir / "pic.d88").size(), 366256u);

    CQuorvelDoc other;
    other.OnNewDocument();
    other.m_bDiffusion = false;
    ASSERT_TRUE(other.OnOpenDocument(dir / "pic.d88").ok());
    EXPECT_EQ(other.m_vram, before);
    EXPECT_EQ(other.GetTitle(), "pic.d88");
    EXPECT_FALSE(other.IsModified());
    EXPECT_FALSE(other.m_bDiffusion);
}

TEST_F(DocTest, FailedDiskOpenLeavesANewBlackDocument) {
    ASSERT_TRUE(doc.OnSaveDocument(dir / "pic.d88").ok());
    auto image = ReadBytes(dir / "pic.d88");
    // The rest of the file is a valid saved image, so this one byte in record 300 is what gets it
    // refused.
    image[d88::RecordOffset(300) + d88::kSectorDeletedOffset] = 0x10;  // a deleted-data mark
    WriteBytes(dir / "bad.d88", image);
    doc.SetModifiedFlag(true);
    const Result<> failure = doc.OnOpenDocument(dir / "bad.d88");
    ASSERT_FALSE(failure.ok());
    EXPECT_EQ(failure.failure().kind, Failure::Kind::formatError);
    // The old image does not come back after a format error, whereas opening a missing file leaves
    // the document as it was.
    EXPECT_EQ(doc.m_vram, VramImage{});
    EXPECT_TRUE(doc.GetTitle().empty());
    EXPECT_TRUE(doc.GetPathName().empty());
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocTest, EmptyDiskFileKeepsTheImage) {
    WriteBytes(dir / "empty.d88", {});
    doc.SetModifiedFlag(true);
    // A file of no bytes counts as a successful open: the document takes its name and clears the
    // flag, but the image stays.
    EXPECT_TRUE(doc.OnOpenDocument(dir / "empty.d88").ok());
    EXPECT_EQ(doc.m_vram, before);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), "empty.d88");
}

}  // namespace
}  // namespace quorvel
