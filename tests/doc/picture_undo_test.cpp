#include <gtest/gtest.h>

#include <functional>

#include "codecs/bmp_decoder.h"
#include "support/decoder_value.h"
#include "support/picture_encoders.h"
#include "support/picture_fixtures.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using testing::Bmp24;
using testing::Gradient;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Another picture than the gradient, in every channel.
std::uint32_t Stripes(std::int32_t x, std::int32_t y) {
    return ((x / 7 + y / 5) % 2 != 0) ? 0x20C0F0 : 0xF04010;
}

void ExpectSameSource(const PictureSource& got, const PictureSource& want) {
    EXPECT_EQ(got.file, want.file);
    EXPECT_EQ(got.fileBytes, want.fileBytes);
    EXPECT_EQ(got.packedDib, want.packedDib);
    EXPECT_EQ(got.decoded, want.decoded);
}

// A document opened from a disk image, then given a picture file and saved in thought: a path,
// spare bytes of the disk's, a source, and a clear modified flag, all of which a change alters.
class PictureUndo : public ::testing::Test {
protected:
    void SetUp() override {
        CQuorvelDoc disk;
        for (std::size_t i = 0; i < disk.m_vram.size(); ++i)
            disk.m_vram[i] = static_cast<std::uint8_t>(i * 151 + (i >> 9));
        ASSERT_TRUE(disk.OnSaveDocument(dir / "start.d88").ok());
        WriteBytes(dir / "a.bmp", Bmp24(517, 333, Gradient));
        WriteBytes(dir / "b.bmp", Bmp24(200, 300, Stripes));
        ASSERT_TRUE(doc.OnOpenDocument(dir / "start.d88").ok());
        ASSERT_TRUE(doc.LoadBmpFile(dir / "a.bmp"));
        doc.SetModifiedFlag(false);
        doc.AddView(&view);
        before = doc.m_vram;
        source = doc.GetPictureSource();
    }

    // The document is back where SetUp left it, with nothing more to undo.
    void ExpectAsBefore() {
        EXPECT_EQ(doc.m_vram, before);
        ExpectSameSource(doc.GetPictureSource(), source);
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(doc.GetPathName(), dir / "start.d88");
        EXPECT_EQ(doc.GetTitle(), "start.d88");
        EXPECT_FALSE(doc.CanUndo());
    }

    TempDir dir;
    CQuorvelDoc doc;
    testing::CountingView view;
    VramImage before{};
    PictureSource source;
};

TEST_F(PictureUndo, EveryChangeOfThePictureIsUndoneWhole) {
    CQuorvelDoc other;
    ASSERT_TRUE(other.LoadBmpFile(dir / "b.bmp"));
    const GlobalMemory block = other.CreatePackedDib();
    ASSERT_TRUE(block);
    std::vector<std::uint8_t> ram(kVramImageBytes, 0x3C);
    WriteBytes(dir / "c.ram", ram);
    const auto bitmap = testing::DecoderValue(LoadBmpImage(ReadBytes(dir / "b.bmp")));
    ASSERT_NE(bitmap, nullptr);
    const std::vector<std::uint8_t> png =
        testing::EncodePng(90, 60, [](int x, int y) { return testing::Opaque(Stripes(x, y)); });
    WriteBytes(dir / "d.jpg", testing::EncodeJpeg(240, 180, Stripes));

    struct Case {
        const char* name;
        std::function<bool()> change;
    };
    const Case cases[] = {
        {"picture load", [&] { return doc.LoadBmpFile(dir / "b.bmp"); }},
        {"picture file in memory", [&] { return doc.ImportPictureFile(png).ok(); }},
        {"paste", [&] { return doc.ImportPackedDib(block); }},
        {"RAM file", [&] { return doc.LoadRamFile(dir / "c.ram"); }},
        {"bitmap", [&] { return doc.ImportBitmap(bitmap.get()); }},
        {"new settings",
         [&] {
             doc.m_conversion.framing = Framing::fill;
             return doc.ReconvertPictureSource().ok();
         }},
        {"picture as a new document", [&] { return doc.LoadPictureAsNew(dir / "d.jpg"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.m_conversion = {};
        ASSERT_TRUE(c.change());
        EXPECT_NE(doc.m_vram, before);
        EXPECT_TRUE(doc.IsModified());
        ASSERT_TRUE(doc.CanUndo());
        const int updates = view.updates;
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(view.updates, updates + 1);
        ExpectAsBefore();
        EXPECT_FALSE(doc.Undo());
        EXPECT_EQ(view.updates, updates + 1);
    }
}

// A reconversion keeps the source it converted; so does its undo, whatever form the source has,
// and the source given back converts as before.
TEST_F(PictureUndo, ReconversionOfEachSourceIsUndoneWithItsSource) {
    // A BMP file without its file header is a packed DIB, here of a picture that is not 320 by
    // 200, so that the framing shows.
    const std::vector<std::uint8_t> bmp = ReadBytes(dir / "b.bmp");
    const GlobalMemory block =
        GlobalMemory::FromBytes(std::span(bmp).subspan(kBitmapFileHeaderBytes));
    const std::vector<std::uint8_t> gif = testing::EncodeGif(
        150, 90, [](int x, int y) { return static_cast<std::uint8_t>(x / 9 + y / 4) % 4; });
    struct Case {
        const char* name;
        std::function<bool()> load;
    };
    const Case cases[] = {
        {"file", [&] { return doc.LoadBmpFile(dir / "a.bmp"); }},
        {"held file", [&] { return doc.ImportPictureFile(gif).ok(); }},
        {"packed DIB", [&] { return doc.ImportPackedDib(block); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.m_conversion = {};
        ASSERT_TRUE(c.load());
        const VramImage fitted = doc.m_vram;
        const PictureSource loaded = doc.GetPictureSource();
        doc.m_conversion.framing = Framing::stretch;
        ASSERT_TRUE(doc.ReconvertPictureSource().ok());
        ExpectSameSource(doc.GetPictureSource(), loaded);
        const VramImage stretched = doc.m_vram;
        EXPECT_NE(stretched, fitted);
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(doc.m_vram, fitted);
        ExpectSameSource(doc.GetPictureSource(), loaded);
        ASSERT_TRUE(doc.ReconvertPictureSource().ok());
        EXPECT_EQ(doc.m_vram, stretched);
    }
}

TEST_F(PictureUndo, FailedChangesKeepTheUndoAndNewOrReadDocumentsForgetIt) {
    ASSERT_TRUE(doc.LoadBmpFile(dir / "b.bmp"));
    WriteBytes(dir / "short.ram", std::vector<std::uint8_t>(1000, 1));
    WriteBytes(dir / "cut.jpg", [] {
        std::vector<std::uint8_t> jpeg = testing::EncodeJpeg(64, 48, Stripes);
        jpeg.resize(jpeg.size() / 2);
        return jpeg;
    }());
    const std::uint8_t notAPicture[] = {'B', 'M', 0, 0};
    EXPECT_FALSE(doc.LoadBmpFile(dir / "missing.bmp"));
    EXPECT_FALSE(doc.LoadRamFile(dir / "short.ram"));
    EXPECT_FALSE(doc.LoadPictureAsNew(dir / "cut.jpg"));
    EXPECT_FALSE(doc.ImportPictureFile(notAPicture).ok());
    EXPECT_FALSE(doc.ImportBitmap(nullptr));
    // What the undo gives back is still the state before the one change that was made.
    ASSERT_TRUE(doc.Undo());
    ExpectAsBefore();

    // The open of a file that cannot be opened leaves the document, undo included.
    ASSERT_TRUE(doc.LoadBmpFile(dir / "b.bmp"));
    EXPECT_FALSE(doc.OnOpenDocument(dir / "missing.d88").ok());
    EXPECT_TRUE(doc.CanUndo());
    ASSERT_TRUE(doc.OnOpenDocument(dir / "start.d88").ok());
    EXPECT_FALSE(doc.CanUndo());
    ASSERT_TRUE(doc.LoadBmpFile(dir / "b.bmp"));
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_FALSE(doc.CanUndo());
}

// A picture taken in as a new document: the picture a load of it gives, nothing of the document
// before in the spare bytes, no file of its own, and a change to save.
TEST_F(PictureUndo, PictureAsANewDocument) {
    WriteBytes(dir / "photo.jpg", testing::EncodeJpeg(640, 480, Gradient));
    for (const bool diffusion : {true, false}) {
        doc.m_bDiffusion = diffusion;
        doc.m_conversion.resampling = Resampling::area;
        CQuorvelDoc loaded;
        loaded.m_bDiffusion = diffusion;
        loaded.m_conversion = doc.m_conversion;
        ASSERT_TRUE(loaded.LoadBmpFile(dir / "photo.jpg"));
        ASSERT_TRUE(doc.LoadPictureAsNew(dir / "photo.jpg"));
        EXPECT_TRUE(std::equal(doc.m_vram.begin(), doc.m_vram.begin() + kPictureBytes,
                               loaded.m_vram.begin()));
        EXPECT_TRUE(std::all_of(doc.m_vram.begin() + kPictureBytes, doc.m_vram.end(),
                                [](std::uint8_t b) { return b == 0; }));
        EXPECT_TRUE(doc.GetPathName().empty());
        EXPECT_TRUE(doc.GetTitle().empty());
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(doc.GetPictureSource().file, dir / "photo.jpg");
        ASSERT_TRUE(doc.Undo());
    }
    ExpectAsBefore();

    // A file that does not load changes nothing.
    WriteBytes(dir / "text.jpg", std::vector<std::uint8_t>(100, 'x'));
    Failure why;
    EXPECT_FALSE(doc.LoadPictureAsNew(dir / "text.jpg", &why));
    EXPECT_EQ(why.path, dir / "text.jpg");
    EXPECT_NE(why.picture, PictureCause::none);
    EXPECT_EQ(doc.m_vram, before);
    EXPECT_EQ(doc.GetPathName(), dir / "start.d88");
    EXPECT_FALSE(doc.IsModified());
}

}  // namespace
}  // namespace quorvel
