/*
 * Checks that a document remembers where its picture came from and can convert it again under
 * other settings. The tests load a picture from a file, a clipboard block or bytes in memory, then
 * call ReconvertPictureSource or PreviewPictureSource and compare the result with a second
 * document that converted the same pixels directly. Those comparisons stop at kPictureBytes,
 * because the image holds spare bytes after the picture. Settle comes before the step under test,
 * so that the modified flag and the view count speak for that step alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "codecs/bmp_decoder.h"
#include "support/decoder_value.h"
#include "support/picture_encoders.h"
#include "support/picture_fixtures.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using testing::Bmp24;
using testing::Gradient;
using testing::TempDir;
using testing::WriteBytes;

ConversionSettings AreaFloydSteinberg() {
    ConversionSettings s;
    s.resampling = Resampling::area;
    s.dithering = Dithering::floydSteinberg;
    return s;
}

// The picture a fresh document makes of the BMP file's bytes under the settings.
VramImage ConvertedFresh(const std::vector<std::uint8_t>& bmp, const ConversionSettings& s) {
    // The settings have to be in place before ImportBitmap, which converts at once. The import is
    // checked with EXPECT_TRUE because the ASSERT macros cannot be used in a function that returns
    // a value. The decoded bitmap is a temporary that lives to the end of the full expression, so
    // its pointer is good for the whole call.
    CQuorvelDoc fresh;
    fresh.OnNewDocument();
    fresh.m_conversion = s;
    EXPECT_TRUE(fresh.ImportBitmap(testing::DecoderValue(LoadBmpImage(bmp)).get()));
    return fresh.m_vram;
}

class PictureSourceTest : public testing::PictureDocTest {
protected:
    void SetUp() override {
        PictureDocTest::SetUp();
        WriteBytes(dir / "photo.bmp", bmp);
    }
    // The document converted, then marked saved and its views' count reset.
    void Settle() {
        doc.SetModifiedFlag(false);
        view.updates = 0;
    }

    TempDir dir;
    // Initialised before SetUp runs, which writes these bytes to photo.bmp. The size is no whole
    // multiple of 320 by 200, and a row of 641 three-byte pixels takes 1923 bytes, which BMP pads
    // to 1924.
    std::vector<std::uint8_t> bmp = Bmp24(641, 403, Gradient);
};

TEST_F(PictureSourceTest, ABmpFileIsConvertedAgainWithNewSettings) {
    ASSERT_TRUE(doc.LoadBmpFile(dir / "photo.bmp"));
    EXPECT_EQ(doc.GetPictureSource().file, dir / "photo.bmp");
    Settle();
    // Assigning the settings leaves the image as it is; the reconversion reads them.
    doc.m_conversion = AreaFloydSteinberg();
    ASSERT_TRUE(doc.ReconvertPictureSource());
    const VramImage expected = ConvertedFresh(bmp, AreaFloydSteinberg());
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + kPictureBytes, doc.m_vram.begin()));
    EXPECT_TRUE(doc.IsModified());
    // Settle set the count to zero, so a reconversion that notified its views twice would fail
    // here.
    EXPECT_EQ(view.updates, 1);
    EXPECT_TRUE(doc.GetPictureSource().IsFile());
}

// The pasted block belongs to the clipboard; the document keeps its own copy, for any number of
// conversions.
TEST_F(PictureSourceTest, APastedBitmapIsKeptAndConvertedAgain) {
    const auto section = testing::DecoderValue(LoadBmpImage(bmp));
    // A BMP file without its file header is a packed DIB, the form in which a bitmap is pasted.
    const std::vector<std::uint8_t> packed(bmp.begin() + kBitmapFileHeaderBytes, bmp.end());
    {
        // The block is gone at the end of this scope, so the conversions below can only work from
        // bytes the document copied.
        const GlobalMemory block = GlobalMemory::FromBytes(packed);
        ASSERT_TRUE(doc.ImportPackedDib(block));
    }
    EXPECT_EQ(doc.GetPictureSource().packedDib, packed);
    // The second round would go wrong if the first had replaced the source with its converted
    // picture. Changing the diffusion switch also shows that it is read anew at each conversion.
    for (bool diffusion : {true, false}) {
        doc.m_conversion = AreaFloydSteinberg();
        doc.m_bDiffusion = diffusion;
        ASSERT_TRUE(doc.ReconvertPictureSource());
        CQuorvelDoc fresh;
        fresh.m_conversion = AreaFloydSteinberg();
        fresh.m_bDiffusion = diffusion;
        ASSERT_TRUE(fresh.ImportBitmap(section.get()));
        EXPECT_TRUE(std::equal(fresh.m_vram.begin(), fresh.m_vram.begin() + kPictureBytes,
                               doc.m_vram.begin()));
        EXPECT_EQ(doc.GetPictureSource().packedDib, packed);
    }
}

// Photos stream through their decoders: a file by its name, one held in memory by a copy.
TEST_F(PictureSourceTest, PhotosAreConvertedAgainFromTheirFileOrTheirBytes) {
    // PNG is lossless and these are the pixels of the BMP, so the picture expected from the BMP
    // holds for the PNG too.
    const auto png =
        testing::EncodePng(641, 403, [](int x, int y) { return testing::Opaque(Gradient(x, y)); });
    WriteBytes(dir / "photo.png", png);
    const VramImage expected = ConvertedFresh(bmp, AreaFloydSteinberg());
    for (bool held : {false, true}) {
        // The load is made with default settings, so a reconversion that did nothing would leave a
        // picture other than the expected one.
        doc.m_conversion = {};
        // Held bytes go in through ImportPictureFile and a path through LoadBmpFile, which takes a
        // PNG as well.
        ASSERT_TRUE(held ? doc.ImportPictureFile(png).ok() : doc.LoadBmpFile(dir / "photo.png"));
        EXPECT_EQ(doc.GetPictureSource().IsHeldFile(), held);
        doc.m_conversion = AreaFloydSteinberg();
        std::array<std::uint8_t, kPictureBytes> preview{};
        ASSERT_TRUE(doc.PreviewPictureSource(AreaFloydSteinberg(), preview));
        EXPECT_TRUE(std::equal(preview.begin(), preview.end(), expected.begin()));
        ASSERT_TRUE(doc.ReconvertPictureSource());
        EXPECT_TRUE(std::equal(preview.begin(), preview.end(), doc.m_vram.begin()));
        EXPECT_EQ(doc.GetPictureSource().IsHeldFile(), held);
    }
}

// A disk image, a RAM file, a new document or a bitmap given directly replace the picture with
// something else: the source is gone and nothing is converted again.
TEST_F(PictureSourceTest, OtherPicturesMakeTheSourceStale) {
    // A whole image long, since a shorter RAM file is refused.
    const VramImage ram{};
    WriteBytes(dir / "image.ram", ram);
    ASSERT_TRUE(doc.OnSaveDocument(dir / "disk.d88").ok());
    const auto bitmap = testing::DecoderValue(LoadBmpImage(bmp));
    const std::vector<std::function<void()>> replacements = {
        [&] { EXPECT_TRUE(doc.LoadRamFile(dir / "image.ram")); },
        [&] { EXPECT_TRUE(doc.OnOpenDocument(dir / "disk.d88").ok()); },
        [&] { EXPECT_TRUE(doc.OnNewDocument()); },
        [&] { EXPECT_TRUE(doc.ImportBitmap(bitmap.get())); },
    };
    for (std::size_t i = 0; i < replacements.size(); ++i) {
        // Each round needs a source to lose; without this load the IsNone check would pass even if
        // the replacement left sources alone.
        ASSERT_TRUE(doc.LoadBmpFile(dir / "photo.bmp"));
        replacements[i]();
        EXPECT_TRUE(doc.GetPictureSource().IsNone()) << i;
        const VramImage now = doc.m_vram;
        // The replacement may itself set the flag and update the view, so both are cleared before
        // the refused reconversion.
        Settle();
        const Result<> reconverted = doc.ReconvertPictureSource();
        ASSERT_FALSE(reconverted) << i;
        // With no source there is no picture cause to report, unlike a file that has vanished,
        // which gives fileError.
        EXPECT_EQ(reconverted.failure().picture, PictureCause::none);
        EXPECT_EQ(doc.m_vram, now);
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(view.updates, 0);
    }
}

// Failures leave the document and its source as they were.
TEST_F(PictureSourceTest, FailedLoadsKeepTheSourceAndAVanishedFileChangesNothing) {
    ASSERT_TRUE(doc.LoadBmpFile(dir / "photo.bmp"));
    // One file serves both failures: it has no picture signature, and 100 bytes are too few for a
    // RAM image.
    WriteBytes(dir / "bad.bmp", std::vector<std::uint8_t>(100, 'x'));
    EXPECT_FALSE(doc.LoadBmpFile(dir / "bad.bmp"));
    EXPECT_FALSE(doc.LoadRamFile(dir / "bad.bmp"));
    EXPECT_EQ(doc.GetPictureSource().file, dir / "photo.bmp");

    // A source known by its name has to be read from disk again, so removing the file makes both
    // the reconversion and the preview fail.
    std::filesystem::remove(dir / "photo.bmp");
    const VramImage now = doc.m_vram;
    Settle();
    const Result<> reconverted = doc.ReconvertPictureSource();
    ASSERT_FALSE(reconverted);
    EXPECT_EQ(reconverted.failure().picture, PictureCause::fileError);
    EXPECT_EQ(reconverted.failure().fileCause, FileCauses::fileNotFound);
    EXPECT_EQ(doc.m_vram, now);
    EXPECT_FALSE(doc.IsModified());
    std::array<std::uint8_t, kPictureBytes> preview{};
    EXPECT_FALSE(doc.PreviewPictureSource({}, preview));
}

// The preview is the picture the settings would make, and the document does not change.
TEST_F(PictureSourceTest, PreviewShowsTheSettingsWithoutTouchingTheDocument) {
    // No picture has been loaded yet, so there is nothing to preview. The output buffer is the
    // document's own image, so a refused preview that wrote to it would alter the document.
    EXPECT_FALSE(doc.PreviewPictureSource({}, std::span(doc.m_vram).first<kPictureBytes>()));
    ExpectUntouched();
    ASSERT_TRUE(doc.LoadBmpFile(dir / "photo.bmp"));
    const VramImage now = doc.m_vram;
    Settle();
    std::array<std::uint8_t, kPictureBytes> preview{};
    // The settings are passed as an argument and are not stored in doc.m_conversion first.
    ASSERT_TRUE(doc.PreviewPictureSource(AreaFloydSteinberg(), preview));
    EXPECT_TRUE(std::equal(preview.begin(), preview.end(),
                           ConvertedFresh(bmp, AreaFloydSteinberg()).begin()));
    EXPECT_EQ(doc.m_vram, now);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(view.updates, 0);
}

}  // namespace
}  // namespace quorvel
