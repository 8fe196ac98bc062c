/*
 * Opens, saves and updates views through a small CDocument subclass, with real files in a
 * temporary folder. An open or a save reaches FourByteDoc::Serialize through an archive and
 * reports back as a Result, whose Failure tells the kind of error. What remains after a failure is
 * the main concern: a file that cannot be read leaves the document as it was, contents that are
 * refused renew it through OnNewDocument, and a failed save changes neither the document nor the
 * file on disk.
 */
#include "framework/document.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "framework/exceptions.h"
#include "framework/utf8_path.h"
#include "support/counting_view.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using testing::CountingView;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// A document of four bytes that refuses files not starting with "OK".
class FourByteDoc : public CDocument {
public:
    // Storing writes the four bytes twice, so a saved file has eight, while loading takes four.
    // With m_failWrite set it throws between the two writes, when part of the contents has already
    // gone to the archive.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar.Write(m_data);
            if (m_failWrite) throw CArchiveException(CArchiveException::genericException, "boom");
            ar.Write(m_data);
            return;
        }
        std::array<std::uint8_t, 4> in{};
        ar.Read(in);
        m_data = in;  // the contents are mixed before the check, as a streaming reader's are
        if (in[0] != 'O' || in[1] != 'K')
            throw CArchiveException(CArchiveException::badIndex, "bad");
    }
    bool OnNewDocument() override {
        // Counted before the base class is asked, so a renewal that it refuses is counted too.
        ++m_newCount;
        if (!CDocument::OnNewDocument()) return false;
        // Zeros differ from the initial 'X', so a test can tell a renewed document from an
        // untouched one.
        m_data.fill(0);
        return true;
    }
    std::array<std::uint8_t, 4> m_data{'X', 'X', 'X', 'X'};
    bool m_failWrite = false;
    int m_newCount = 0;
};

TEST(DocumentOpen, TakesPathTitleAndClearsModifiedFlag) {
    TempDir dir;
    WriteBytes(dir / "good.bin", std::vector<std::uint8_t>{'O', 'K', '1', '2'});
    FourByteDoc doc;
    // Set beforehand, so that a clear flag afterwards is the work of the open.
    doc.SetModifiedFlag(true);
    EXPECT_TRUE(doc.OnOpenDocument(dir / "good.bin").ok());
    EXPECT_EQ(doc.m_data, (std::array<std::uint8_t, 4>{'O', 'K', '1', '2'}));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), "good.bin");
    EXPECT_EQ(doc.GetPathName(), std::filesystem::absolute(dir / "good.bin"));
}

TEST(DocumentOpen, EmptyFileIsTakenWithoutReading) {
    TempDir dir;
    WriteBytes(dir / "empty.bin", {});
    FourByteDoc doc;
    EXPECT_TRUE(doc.OnOpenDocument(dir / "empty.bin").ok());
    // The 'X' bytes show that neither Serialize nor OnNewDocument has replaced the contents.
    EXPECT_EQ(doc.m_data, (std::array<std::uint8_t, 4>{'X', 'X', 'X', 'X'}));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), "empty.bin");
}

// Nothing but a regular file is read, so that a FIFO whose writer waits cannot hold the open;
// a file that tells 0 bytes is taken as empty only when a read finds nothing.
#ifndef _WIN32  // FIFOs, devices and /proc; Windows opens none of them by a file name.
TEST(DocumentOpen, ReadsOnlyRegularFilesAndTrustsNoSizeOfZero) {
    TempDir dir;
    const auto fifo = dir / "pipe.bin";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A writer that has written and waits: a read of the pipe would wait with it.
    const int pipe = open(fifo.c_str(), O_RDWR);
    ASSERT_GE(pipe, 0);
    ASSERT_EQ(write(pipe, "OK34", 4), 4);

    // When renewed is set, the open got as far as parsing, so OnNewDocument ran once and the
    // modified flag is gone; otherwise the flag set before the open must survive.
    struct Case {
        std::filesystem::path path;
        Failure::Kind kind;
        CFileException::Cause cause;
        bool renewed;
    };
    // /proc/self/mem passes for a regular file, but reading it from address 0 fails.
    // /proc/self/status tells a size of 0 and yet holds text starting with "Name", which the check
    // for "OK" refuses.
    const Case cases[] = {
        {fifo, Failure::Kind::fileError, CFileException::notRegularFile, false},
        {"/dev/zero", Failure::Kind::fileError, CFileException::notRegularFile, false},
        {"/proc/self/mem", Failure::Kind::fileError, CFileException::hardIO, false},
        {"/proc/self/status", Failure::Kind::formatError, CFileException::none, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FourByteDoc doc;
        doc.SetModifiedFlag(true);
        const Result<> result = doc.OnOpenDocument(c.path);
        // Stops the test here when the open succeeded, as there is then no failure to look at.
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure().kind, c.kind);
        EXPECT_EQ(result.failure().fileCause, c.cause);
        EXPECT_EQ(doc.m_newCount, c.renewed ? 1 : 0);
        EXPECT_EQ(doc.IsModified(), !c.renewed);
    }
    close(pipe);
}

#endif

TEST(DocumentOpen, FormatErrorRenewsTheDocument) {
    TempDir dir;
    WriteBytes(dir / "bad.bin", std::vector<std::uint8_t>{'N', 'O', '!', '!'});
    FourByteDoc doc;
    doc.SetTitle("before");
    const Result<> failure = doc.OnOpenDocument(dir / "bad.bin");
    ASSERT_FALSE(failure.ok());
    EXPECT_EQ(failure.failure().kind, Failure::Kind::formatError);
    EXPECT_EQ(doc.m_newCount, 1);
    // Serialize had already stored "NO!!" when it threw, so the zeros can only come from the
    // renewal.
    EXPECT_EQ(doc.m_data, (std::array<std::uint8_t, 4>{}));
    // The old title goes as well, since the contents it belonged to are lost.
    EXPECT_TRUE(doc.GetTitle().empty());
    EXPECT_TRUE(doc.GetPathName().empty());
    EXPECT_FALSE(doc.IsModified());
}

TEST(DocumentOpen, UnopenableFileKeepsEverything) {
    TempDir dir;
    FourByteDoc doc;
    doc.SetModifiedFlag(true);
    doc.SetTitle("kept");
    // The file cannot be opened, so Serialize never runs and there is no reason to renew.
    const Result<> failure = doc.OnOpenDocument(dir / "missing.bin");
    ASSERT_FALSE(failure.ok());
    EXPECT_EQ(failure.failure().kind, Failure::Kind::fileError);
    EXPECT_EQ(failure.failure().fileCause, CFileException::fileNotFound);
    EXPECT_EQ(doc.m_newCount, 0);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), "kept");
    EXPECT_EQ(doc.m_data, (std::array<std::uint8_t, 4>{'X', 'X', 'X', 'X'}));

    const Result<> folder = doc.OnOpenDocument(dir.path());
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.failure().fileCause, CFileException::isDirectory);
}

#ifndef _WIN32  // POSIX permission bits; the Windows replace keeps attributes instead.
TEST(DocumentSave, ReplacesFileKeepingPermissions) {
    TempDir dir;
    const auto target = dir / "out.bin";
    // Longer than the eight bytes to be saved, so a tail left from the old file would show.
    WriteBytes(target, std::vector<std::uint8_t>(100, 7));
    // This is mode 0620. A new file under the common umask 022 would lose the group's write bit,
    // so it is there afterwards only if it was carried over.
    std::filesystem::permissions(target, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_write);
    FourByteDoc doc;
    doc.SetModifiedFlag(true);
    EXPECT_TRUE(doc.OnSaveDocument(target).ok());
    EXPECT_EQ(ReadBytes(target),
              (std::vector<std::uint8_t>{'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X'}));
    EXPECT_EQ(std::filesystem::status(target).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_write);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), "out.bin");
    // One entry means that no temporary file stayed beside the target.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.bin"});
}

#endif

TEST(DocumentSave, FailureLeavesExistingFileAndDocumentState) {
    TempDir dir;
    const auto target = dir / "keep.bin";
    const std::vector<std::uint8_t> original(1000, 0x5A);
    WriteBytes(target, original);
    FourByteDoc doc;
    doc.SetModifiedFlag(true);
    doc.SetTitle("mine");
    doc.m_failWrite = true;
    const Result<> failure = doc.OnSaveDocument(target);
    ASSERT_FALSE(failure.ok());
    // An error thrown while the contents are written is a saveFailed; a folder that does not
    // exist, further down, gives a fileError instead.
    EXPECT_EQ(failure.failure().kind, Failure::Kind::saveFailed);
    EXPECT_EQ(ReadBytes(target), original);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), "mine");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"keep.bin"});

    // m_failWrite is still set, yet the missing folder is what gets reported.
    const Result<> missingFolder = doc.OnSaveDocument(dir / "no-such-folder" / "x.bin");
    ASSERT_FALSE(missingFolder.ok());
    EXPECT_EQ(missingFolder.failure().kind, Failure::Kind::fileError);
}

TEST(DocumentSave, NewFileLeavesNothingBehindOnFailure) {
    TempDir dir;
    FourByteDoc doc;
    doc.m_failWrite = true;
    EXPECT_FALSE(doc.OnSaveDocument(dir / "new.bin").ok());
    // Neither the unfinished file nor an empty one under the target's name remains.
    EXPECT_TRUE(dir.Entries().empty());
}

// A document opens and saves in Japanese-named folders nested past the 260 characters that
// Windows once limited paths to.
TEST(DocumentSave, OpensAndSavesPastTheOldPathLimit) {
    TempDir dir;
    std::filesystem::path folder = dir.path();
    // Each folder name takes 62 bytes in UTF-8 (seven characters of three, the underscore and 40
    // letters), well below the usual limit of 255 for one name.
    while (folder.native().size() < 300)
        folder /= Utf8Path("写真のフォルダ_" + std::string(40, 'f'));
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / Utf8Path("ディスク.bin");
    WriteBytes(path, std::vector<std::uint8_t>{'O', 'K', '1', '2'});
    FourByteDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path).ok());
    EXPECT_EQ(doc.GetTitle(), "ディスク.bin");
    doc.m_data = {'O', 'K', '3', '4'};
    ASSERT_TRUE(doc.OnSaveDocument(path).ok());
    // The four bytes appear twice because Serialize stores them twice.
    EXPECT_EQ(ReadBytes(path), (std::vector<std::uint8_t>{'O', 'K', '3', '4', 'O', 'K', '3', '4'}));
}

TEST(DocumentViews, UpdateSkipsTheSenderAndInitialUpdateReachesAll) {
    FourByteDoc doc;
    CountingView a, b;
    doc.AddView(&a);
    doc.AddView(&b);
    // Adding a view again must have no effect: with two entries for a, the update without a sender
    // would bring a.updates to 2 instead of 1.
    doc.AddView(&a);
    doc.UpdateAllViews(&a);
    EXPECT_EQ(a.updates, 0);
    EXPECT_EQ(b.updates, 1);
    doc.UpdateAllViews(nullptr);
    EXPECT_EQ(a.updates, 1);
    doc.SendInitialUpdate();
    EXPECT_EQ(a.initial, 1);
    EXPECT_EQ(b.initial, 1);
    doc.RemoveView(&b);
    doc.UpdateAllViews(nullptr);
    // b was updated once with a as the sender and once with none; the third update comes after its
    // removal and leaves the count at 2.
    EXPECT_EQ(b.updates, 2);
}

}  // namespace
}  // namespace quorvel
