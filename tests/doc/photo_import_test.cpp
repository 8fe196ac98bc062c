/*
 * Checks that photos in compressed formats are fitted exactly as a BMP file of the same pixels
 * would be. Each comparison imports both files into new documents with the same settings and
 * requires equal images, so any difference comes from decoding or from the order in which rows
 * arrive. For JPEG the reference BMP is written by the djpeg tool; for the other formats it is
 * built from the colours the photo was encoded from. Further tests cover pictures held in memory
 * and streams that end too early.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "codecs/jpeg_decoder.h"
#include "support/picture_encoders.h"
#include "support/picture_fixtures.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using testing::Gradient;
using testing::Rgba;
using testing::TempDir;
using testing::WriteBytes;

// The picture a document makes of a file, with diffusion on, or nothing when the load fails.
std::optional<VramImage> Import(const std::filesystem::path& file,
                                const ConversionSettings& settings = {}) {
    // A new document for each call starts from the same state, so callers can compare whole
    // images, spare bytes included. A failed load is recorded as a test failure but does not stop
    // the test, so callers must check the result before using it.
    CQuorvelDoc doc;
    doc.OnNewDocument();
    doc.m_conversion = settings;
    Failure why;
    if (!doc.LoadBmpFile(file, &why)) {
        ADD_FAILURE() << file << ": " << CauseText(why, Language::english);
        return std::nullopt;
    }
    return doc.m_vram;
}

#ifndef _WIN32  // djpeg runs on the build machine; the Linux build compares with it.
struct JpegCase {
    const char* name;
    int width, height;
    testing::JpegForm form;
};

void PrintTo(const JpegCase& c, std::ostream* os) { *os << c.name; }

class JpegAsDjpegBmp : public ::testing::TestWithParam<JpegCase> {
protected:
    TempDir dir;
};

// The JPEG is fitted exactly as the BMP file that libjpeg-turbo's own djpeg writes of it at the
// scale the decoder chose.
TEST_P(JpegAsDjpegBmp, FitsLikeTheBmpOfItsScaledPixels) {
    const JpegCase& c = GetParam();
    WriteBytes(dir / "photo.jpg", testing::EncodeJpeg(c.width, c.height, Gradient, c.form));
    // The test asks the decoder's own rule for the divisor and has djpeg scale by the same one.
    // With any other divisor the two files would hold different pixels and could not be expected
    // to fit alike.
    const int n = JpegScaleDenominator(c.width, c.height, {kPictureWidth, kPictureHeight});
    const std::string command = "djpeg -scale 1/" + std::to_string(n) + " -bmp -outfile '" +
                                (dir / "photo.bmp").string() + "' '" +
                                (dir / "photo.jpg").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto photo = Import(dir / "photo.jpg");
    const auto bmp = Import(dir / "photo.bmp");
    ASSERT_TRUE(photo && bmp);
    EXPECT_EQ(*photo, *bmp);
}

// At the scales in their names, 5120 by 3200 becomes 640 by 400 and 2600 by 1700 becomes 650 by
// 425. The names are labels only: the test does not check which scale was chosen.
INSTANTIATE_TEST_SUITE_P(
    Forms, JpegAsDjpegBmp,
    ::testing::Values(JpegCase{"Baseline420EighthScale", 5120, 3200, {}},
                      JpegCase{"Full444QuarterScale", 2600, 1700, {.fullChroma = true}},
                      JpegCase{"GreyHalfScale", 1200, 800, {.grey = true}},
                      JpegCase{"Baseline420HalfScale", 1500, 1010, {.quality = 80}},
                      JpegCase{"ProgressiveHalfScale", 1600, 1000, {.progressive = true}},
                      JpegCase{"SmallFullScale", 300, 500, {.quality = 75}}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

class PhotoImport : public testing::PictureDocTest {
protected:
    TempDir dir;
};

// Each format is fitted exactly as a BMP file of the same pixels.
TEST_F(PhotoImport, LosslessFormatsFitLikeTheBmpOfTheirPixels) {
    const auto rgba = [](int x, int y) { return testing::Opaque(Gradient(x, y)); };
    const std::vector<std::uint32_t> palette{0x000000, 0xFF8000, 0x20C040, 0x3040FF};
    const auto index = [](int x, int y) { return static_cast<std::uint8_t>((x / 3 + y / 2) % 4); };
    const struct {
        const char* file;
        int width, height;
        std::vector<std::uint8_t> bytes;
        testing::Colour colour;
    } cases[] = {
        {"streamed.png", 1000, 700, testing::EncodePng(1000, 700, rgba), Gradient},
        {"interlaced.png", 333, 222, testing::EncodePng(333, 222, rgba, {.interlaced = true}),
         Gradient},
        {"photo.webp", 500, 300, testing::EncodeWebp(500, 300, rgba), Gradient},
        {"frame.gif", 700, 500, testing::EncodeGif(700, 500, index, {.palette = palette}),
         [&](int x, int y) {
             // The palette has red in its high byte, while Bmp24 expects it in the low one, so the
             // outer bytes change places: 0xFF8000 becomes 0x0080FF.
             const std::uint32_t c = palette[index(x, y)];
             return (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16;
         }},
    };
    // The area resampling reads every row of the stream.
    const ConversionSettings area{Resampling::area, Dithering::floydSteinberg, false,
                                  Framing::fill};
    for (const auto& c : cases) {
        WriteBytes(dir / c.file, c.bytes);
        // The reference is rewritten for each case with that case's size and colours, so it must
        // be written before the imports below.
        WriteBytes(dir / "same.bmp", testing::Bmp24(c.width, c.height, c.colour));
        for (const ConversionSettings& settings : {ConversionSettings{}, area}) {
            const auto photo = Import(dir / c.file, settings);
            const auto bmp = Import(dir / "same.bmp", settings);
            ASSERT_TRUE(photo && bmp) << c.file;
            EXPECT_EQ(*photo, *bmp) << c.file << " " << NameOf(settings.resampling);
        }
    }
}

// A picture file held in memory is read by the same rules as one on disk.
TEST_F(PhotoImport, PictureFilesInMemoryAreChosenByContent) {
    const auto png =
        testing::EncodePng(64, 40, [](int x, int y) { return testing::Opaque(Gradient(x, y)); });
    const auto bmp = testing::Bmp24(64, 40, Gradient);
    WriteBytes(dir / "same.bmp", bmp);
    const auto expected = Import(dir / "same.bmp");
    ASSERT_TRUE(expected);
    for (const auto& bytes : {png, bmp}) {
        const Result<> imported = doc.ImportPictureFile(bytes);
        ASSERT_TRUE(imported) << CauseText(imported.failure(), Language::english);
        // Only the picture part is compared, because the fixture's document has its own spare
        // bytes and expected comes from a new document.
        EXPECT_TRUE(
            std::equal(expected->begin(), expected->begin() + kPictureBytes, doc.m_vram.begin()));
    }
    // The document above is already modified by its imports, so showing that a refusal does not
    // mark a document as modified takes a fresh one.
    CQuorvelDoc other;
    other.OnNewDocument();
    const Result<> refused = other.ImportPictureFile(std::vector<std::uint8_t>(30, 'x'));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().picture, PictureCause::notBmp);
    EXPECT_FALSE(other.IsModified());
}

// A picture that breaks after its first rows leaves the document as it was.
TEST_F(PhotoImport, DecodingFailureHalfWayChangesNothing) {
    auto png =
        testing::EncodePng(400, 400, [](int x, int y) { return testing::Opaque(Gradient(x, y)); });
    // Two thirds of the stream keep the signature and header, so the file is accepted as a PNG and
    // fails only once its rows are being decoded.
    png.resize(png.size() * 2 / 3);
    WriteBytes(dir / "cut.png", png);
    Failure why;
    EXPECT_FALSE(doc.LoadBmpFile(dir / "cut.png", &why));
    EXPECT_EQ(why.picture, PictureCause::truncatedPixels) << CauseText(why, Language::english);
    EXPECT_EQ(why.path, dir / "cut.png");
    ExpectUntouched();
    // Area resampling reads every row where point sampling reads chosen ones, so the failure
    // reaches the import by another path and must be just as harmless.
    doc.m_conversion.resampling = Resampling::area;
    // Cleared so that the cause checked below cannot be left over from the first attempt.
    why = {};
    EXPECT_FALSE(doc.LoadBmpFile(dir / "cut.png", &why));
    EXPECT_EQ(why.picture, PictureCause::truncatedPixels) << CauseText(why, Language::english);
    ExpectUntouched();

    WriteBytes(dir / "good.png", testing::EncodePng(40, 40, [](int, int) { return Rgba{}; }));
    why = {};
    ASSERT_TRUE(doc.LoadBmpFile(dir / "good.png", &why));
    EXPECT_EQ(why.picture, PictureCause::none);
    EXPECT_TRUE(doc.IsModified());
    // The count covers the whole test, so 1 also shows that neither failed load updated the view.
    EXPECT_EQ(view.updates, 1);
}

}  // namespace
}  // namespace quorvel
