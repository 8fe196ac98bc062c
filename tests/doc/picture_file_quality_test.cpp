/*
 * Checks the quality figures measured between an original picture file and the document's
 * converted picture, and the load that converts a file and fits its original together. Expected
 * values come by a second route: a BMP file of the same pixels, or separate calls for the
 * conversion and the fit. Originals that cannot be read are checked for the cause and path they
 * report, and a failed load for leaving the document unchanged.
 */
#include "doc/picture_file_quality.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "codecs/jpeg_decoder.h"
#include "doc/quorvel_doc.h"
#include "support/bmp_writer.h"
#include "support/picture_encoders.h"
#include "support/picture_fixtures.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using testing::Gradient;
using testing::TempDir;
using testing::WriteBytes;

PictureQuality MeasureFile(const std::filesystem::path& original, const VramImage& converted) {
    // The span covers the pixels alone; bytes of the image past kPictureBytes take no part.
    const Result<PictureQuality> measured =
        MeasurePictureFileQuality(original, std::span(converted).first<kPictureBytes>());
    if (!measured) {
        // The failure is recorded but does not end the test, and the caller goes on with a default
        // PictureQuality.
        ADD_FAILURE() << original << ": " << CauseText(measured.failure(), Language::english);
        return {};
    }
    return measured.value();
}

// The original is read as the import reads it: by its content, whatever its name, and a JPEG at
// the scale the import decodes it at, so each reads like a BMP file of the same pixels.
TEST(PictureFileQuality, EveryFormatReadsLikeTheBmpOfItsPixels) {
    TempDir dir;
    const auto rgba = [](int x, int y) { return testing::Opaque(Gradient(x, y)); };
    const std::vector<std::uint32_t> palette{0x000000, 0xFF8000, 0x20C040, 0x3040FF};
    // Blocks three pixels wide and two high step through the four palette entries: at x 7, y 5 the
    // sum 2 + 2 wraps to 0.
    const auto index = [](int x, int y) { return static_cast<std::uint8_t>((x / 3 + y / 2) % 4); };
    const testing::Colour indexed = [&](int x, int y) {
        const std::uint32_t c = palette[index(x, y)];
        // The palette has red in its high byte and a Colour has it in the low one, so red and blue
        // swap: 0xFF8000 becomes 0x0080FF.
        return (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16;
    };
    const struct {
        const char* name;
        int width, height;
        std::vector<std::uint8_t> bytes;
        testing::Colour colour;  // null for the JPEG: djpeg gives its pixels
    } cases[] = {
        {"png", 900, 500, testing::EncodePng(900, 500, rgba), Gradient},
        {"webp", 500, 300, testing::EncodeWebp(500, 300, rgba), Gradient},
        {"gif", 700, 500, testing::EncodeGif(700, 500, index, {.palette = palette}), indexed},
#ifndef _WIN32  // djpeg runs on the build machine; the Linux build compares with it.
        {"jpeg", 2600, 1700, testing::EncodeJpeg(2600, 1700, Gradient), nullptr},
#endif
    };
    for (const auto& c : cases) {
        const auto file = dir / (std::string("original-") + c.name);
        const auto bmp = dir / "same.bmp";
        WriteBytes(file, c.bytes);
        if (c.colour) {
            WriteBytes(bmp, testing::Bmp24(c.width, c.height, c.colour));
        } else {
            // djpeg must shrink by the denominator the import picks, or the BMP would hold other
            // pixels than the import decodes.
            const int n = JpegScaleDenominator(c.width, c.height, {kPictureWidth, kPictureHeight});
            const std::string command = "djpeg -scale 1/" + std::to_string(n) + " -bmp -outfile '" +
                                        bmp.string() + "' '" + file.string() + "'";
            // Stops here because same.bmp is reused: after a failed run it could still hold the
            // previous case's picture.
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
        CQuorvelDoc doc;
        doc.OnNewDocument();
        // The converted picture comes from the BMP in each case and both measurements use it, so
        // only the reading of the original can make them differ.
        ASSERT_TRUE(doc.LoadBmpFile(bmp)) << c.name;
        const PictureQuality got = MeasureFile(file, doc.m_vram);
        const PictureQuality want = MeasureFile(bmp, doc.m_vram);
        // Two measurements of no pixels would also agree, so the count must be above zero.
        EXPECT_GT(got.pixels, 0u) << c.name;
        EXPECT_EQ(got.pixels, want.pixels) << c.name;
        EXPECT_EQ(got.psnr, want.psnr) << c.name;
        EXPECT_EQ(got.meanCiede2000, want.meanCiede2000) << c.name;
    }
}

TEST(PictureFileQuality, AnOriginalThatCannotBeReadSaysWhy) {
    TempDir dir;
    auto cut =
        testing::EncodePng(400, 400, [](int x, int y) { return testing::Opaque(Gradient(x, y)); });
    // The first two thirds keep the signature and header, so the file is still recognised as a PNG
    // and fails only in its pixels.
    cut.resize(cut.size() * 2 / 3);
    WriteBytes(dir / "cut.png", cut);
    WriteBytes(dir / "text.png", std::vector<std::uint8_t>(30, 'x'));
    // 65536 * 65536 is 2^32 pixels, which would wrap to 0 in 32-bit arithmetic and slip under a
    // limit; the expected cause is the pixel count itself.
    WriteBytes(dir / "over-the-limit.png", testing::PngHeaderOnly(65536, 65536, false));
    const struct {
        const char* file;
        PictureCause why;
        CFileException::Cause cause;
    } cases[] = {
        {"cut.png", PictureCause::truncatedPixels, CFileException::none},
        {"text.png", PictureCause::notBmp, CFileException::none},
        {"missing.png", PictureCause::fileError, CFileException::fileNotFound},
        {"over-the-limit.png", PictureCause::tooManyPixels, CFileException::none},
    };
    const VramImage picture{};
    for (const auto& c : cases) {
        const Result<PictureQuality> measured =
            MeasurePictureFileQuality(dir / c.file, std::span(picture).first<kPictureBytes>());
        ASSERT_FALSE(measured) << c.file;
        const Failure& why = measured.failure();
        EXPECT_EQ(why.picture, c.why) << c.file << ": " << CauseText(why, Language::english);
        EXPECT_EQ(why.fileCause, c.cause) << c.file;
        EXPECT_EQ(why.path, dir / c.file);
    }
}

// The conversion and the original the readout measures against come from one read: the same
// picture as the import alone makes, the same original as the file fitted alone.
TEST(PictureFileQuality, OneReadConvertsAndFitsTheOriginal) {
    TempDir dir;
    const auto rgba = [](int x, int y) { return testing::Opaque(Gradient(x, y)); };
    const struct {
        const char* file;
        std::vector<std::uint8_t> bytes;
    } files[] = {
        {"a.bmp", testing::Bmp24(733, 411, Gradient)},
        {"a.png", testing::EncodePng(411, 733, rgba)},
        {"a.jpg", testing::EncodeJpeg(2600, 1700, Gradient)},
    };
    for (const auto& f : files) {
        WriteBytes(dir / f.file, f.bytes);
        for (const Resampling resampling : {Resampling::point, Resampling::area})
            for (const Framing framing : {Framing::fit, Framing::fill}) {
                // Both documents get the same settings before they load, as the conversion depends
                // on them.
                const ConversionSettings settings{resampling, Dithering::sierraLite, false,
                                                  framing};
                CQuorvelDoc alone;
                alone.OnNewDocument();
                alone.m_conversion = settings;
                ASSERT_TRUE(alone.LoadBmpFile(dir / f.file)) << f.file;
                CQuorvelDoc both;
                both.OnNewDocument();
                both.m_conversion = settings;
                const Result<FittedPicture> fitted = both.LoadPictureFileFitted(dir / f.file);
                ASSERT_TRUE(fitted) << f.file;
                // The fit takes the framing alone, so the expected original is the same for both
                // resamplings.
                const Result<FittedPicture> want = FitPictureFile(dir / f.file, framing);
                ASSERT_TRUE(want) << f.file;
                EXPECT_EQ(both.m_vram, alone.m_vram) << f.file << " " << NameOf(framing);
                EXPECT_EQ(fitted.value().pixels, want.value().pixels) << f.file;
                EXPECT_EQ(fitted.value().inside, want.value().inside) << f.file;
                EXPECT_EQ(both.GetPictureSource().file, dir / f.file);
            }
    }
    // A file that cannot be read whole leaves the document as it was.
    std::vector<std::uint8_t> cut = testing::Bmp24(733, 411, Gradient);
    // A row is 733 * 3 = 2199 bytes, padded to 2200, so losing 5000 bytes removes two rows and
    // part of a third; the header and the other 408 rows remain.
    cut.resize(cut.size() - 5000);
    WriteBytes(dir / "cut.bmp", cut);
    CQuorvelDoc doc;
    doc.OnNewDocument();
    const VramImage before = doc.m_vram;
    const Result<FittedPicture> fitted = doc.LoadPictureFileFitted(dir / "cut.bmp");
    ASSERT_FALSE(fitted);
    EXPECT_EQ(fitted.failure().picture, PictureCause::truncatedPixels);
    EXPECT_EQ(fitted.failure().path, dir / "cut.bmp");
    // A failure found among the rows must not leave a partly converted picture behind, nor mark
    // the document as changed.
    EXPECT_EQ(doc.m_vram, before);
    EXPECT_FALSE(doc.IsModified());
}

}  // namespace
}  // namespace quorvel
