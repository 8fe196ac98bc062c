/*
 * Checks what becomes of a document's picture when it is replaced from a bitmap, a packed DIB, a
 * BMP file or the bytes of a picture file, and that a refused source leaves the document as it
 * was. Many tests send the same pixels in by two routes and compare the resulting images, so each
 * route is held to the other. Packed DIBs are built from a table of header fields to probe exact
 * sizes and overflowing products. The last test overrides the document's virtual operations to
 * show that the other imports and exports pass through them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "codecs/bmp_decoder.h"
#include "convert/pixel_source.h"
#include "doc/packed_dib_layout.h"
#include "doc/picture_export.h"
#include "platform/crc32.h"
#include "support/decoder_value.h"
#include "support/picture_fixtures.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using testing::Bmp24;
using testing::Gradient;
using testing::Grey;
using testing::PictureWord;
using testing::TempDir;
using testing::WriteBytes;

class DocImport : public testing::PictureDocTest {
protected:
    // Fits a test with exactly one successful import, because the view's update count must be 1.
    // The bytes after kPictureBytes are not part of the picture, so they must still equal the copy
    // in before.
    void ExpectImported() {
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(view.updates, 1);
        EXPECT_TRUE(std::equal(before.begin() + kPictureBytes, before.end(),
                               doc.m_vram.begin() + kPictureBytes))
            << "spare bytes changed";
    }
    TempDir dir;
};

TEST_F(DocImport, NullBitmapChangesNothing) {
    EXPECT_FALSE(doc.ImportBitmap(nullptr));
    ExpectUntouched();
}

TEST_F(DocImport, BitmapReplacesThePictureOnlyAndUpdatesOnce) {
    const auto bitmap =
        testing::DecoderValue(LoadBmpImage(Bmp24(320, 200, [](auto, auto) { return Grey(100); })));
    ASSERT_NE(bitmap, nullptr);
    ASSERT_TRUE(doc.ImportBitmap(bitmap.get()));
    // Grey 100 is 0x64 in each channel: green keeps its top six bits as 0x6400, red its top five
    // as 0x0180 and blue its top five as 0x000C, together 0x658C.
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) ASSERT_EQ(PictureWord(doc.m_vram, x, y), 0x658C);
    ExpectImported();
}

// A BMP file loads as the whole bitmap converts under every resampling and framing: point
// sampling reads only the rows it samples, the area resampling streams every row.
TEST_F(DocImport, BmpFileLoadsAsItsWholeBitmapUnderEveryChoice) {
    // A row of 517 pixels takes 1551 bytes and is padded to 1552, and neither side is a multiple
    // of the picture's, so a wrong stride or a wrongly chosen row shows up.
    const auto bmp = Bmp24(517, 333, Gradient);
    WriteBytes(dir / "photo.bmp", bmp);
    const auto whole = testing::DecoderValue(LoadBmpImage(bmp));
    ASSERT_NE(whole, nullptr);
    for (Resampling resampling : {Resampling::point, Resampling::area})
        for (Framing framing : {Framing::fit, Framing::fill, Framing::stretch}) {
            const ConversionSettings settings{resampling, Dithering::floydSteinberg, false,
                                              framing};
            // A new document for each choice gives the reference picture. Only the first
            // kPictureBytes are compared, since an import does not set the bytes after them.
            CQuorvelDoc expected;
            expected.m_conversion = settings;
            ASSERT_TRUE(expected.ImportBitmap(whole.get()));
            doc.m_conversion = settings;
            ASSERT_TRUE(doc.LoadBmpFile(dir / "photo.bmp"));
            EXPECT_TRUE(std::equal(expected.m_vram.begin(), expected.m_vram.begin() + kPictureBytes,
                                   doc.m_vram.begin()))
                << NameOf(resampling) << " " << NameOf(framing);
            ASSERT_TRUE(doc.ImportPictureFile(bmp));
            EXPECT_TRUE(std::equal(expected.m_vram.begin(), expected.m_vram.begin() + kPictureBytes,
                                   doc.m_vram.begin()))
                << "held " << NameOf(resampling) << " " << NameOf(framing);
        }
}

// With diffusion off the program's own packed DIB and bitmap give back the picture they show.
TEST_F(DocImport, OwnPackedDibRoundTripsWithoutDiffusion) {
    doc.m_bDiffusion = false;
    const GlobalMemory block = doc.CreatePackedDib();
    ASSERT_TRUE(block);
    // Blanking the picture proves that the equality below comes from the import. The spare bytes
    // are put back because the import leaves them alone and the whole image is compared with
    // before.
    doc.m_vram.fill(0);
    std::copy(before.begin() + kPictureBytes, before.end(), doc.m_vram.begin() + kPictureBytes);
    Failure why;
    ASSERT_TRUE(doc.ImportPackedDib(block, &why));
    EXPECT_EQ(why.picture, PictureCause::none);
    EXPECT_EQ(doc.m_vram, before);
    // The block stays the caller's, so every lock the import takes on it must be released by the
    // time it returns.
    EXPECT_EQ(block.LockCount(), 0);

    const auto bitmap = doc.CreatePictureBitmap();
    doc.m_vram.fill(0);
    std::copy(before.begin() + kPictureBytes, before.end(), doc.m_vram.begin() + kPictureBytes);
    ASSERT_TRUE(doc.ImportBitmap(bitmap.get()));
    EXPECT_EQ(doc.m_vram, before);
}

// One header to measure: the fields written into it, then the pixel offset and pixel size that
// MeasurePackedDib must arrive at.
struct DibCase {
    const char* name;
    std::uint32_t headerSize;
    std::int32_t width;
    std::int32_t height;
    std::uint16_t bitCount;
    std::uint32_t compression;
    std::uint32_t clrUsed;
    std::uint64_t pixelOffset;
    std::uint64_t pixelBytes;
};

void PrintTo(const DibCase& c, std::ostream* os) { *os << c.name; }

// A packed DIB of the case's header, masks where bit fields need them, and count bytes in all.
std::vector<std::uint8_t> PackedDib(const DibCase& c, std::size_t count) {
    // The buffer holds at least a header and masks while it is filled, so even a count of 39 can
    // be asked for: the fields are written in full and the resize at the end cuts them off. Bytes
    // that are not written, such as a colour table, stay zero.
    std::vector<std::uint8_t> bytes(
        std::max<std::size_t>(count, kBitmapInfoHeaderBytes + kRgbMaskBytes));
    BitmapInfoHeader h{};
    h.biSize = c.headerSize;
    h.biWidth = c.width;
    h.biHeight = c.height;
    h.biPlanes = 1;
    h.biBitCount = c.bitCount;
    h.biCompression = c.compression;
    h.biClrUsed = c.clrUsed;
    WriteBitmapInfoHeader(h, std::span(bytes).first<kBitmapInfoHeaderBytes>());
    if (c.compression == kBiBitfields) {
        const bool sixteen = c.bitCount == 16;
        // The masks directly follow a 40-byte header. With a 124-byte header the same offsets lie
        // inside it, where that header keeps its own masks, and the 12 bytes counted after it stay
        // zero.
        StoreLe32(&bytes[40], sixteen ? 0xF800 : 0xFF0000);
        StoreLe32(&bytes[44], sixteen ? 0x07E0 : 0x00FF00);
        StoreLe32(&bytes[48], sixteen ? 0x001F : 0x0000FF);
    }
    for (std::size_t i = c.pixelOffset; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 29);
    bytes.resize(count);
    return bytes;
}

// Adds the parameter through WithParamInterface because the document fixture is already a gtest
// fixture; TestWithParam would bring in a second Test base.
class PackedDibSizes : public testing::PictureDocTest,
                       public ::testing::WithParamInterface<DibCase> {};

TEST_P(PackedDibSizes, ExactSizeIsAcceptedAndOneByteLessRefused) {
    const DibCase& c = GetParam();
    const auto exact = PackedDib(c, c.pixelOffset + c.pixelBytes);
    const auto layout =
        MeasurePackedDib(ReadBitmapInfoHeader(std::span(exact).first<kBitmapInfoHeaderBytes>()));
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->pixelOffset, c.pixelOffset);
    EXPECT_EQ(layout->pixelBytes, c.pixelBytes);

    Failure why;
    // The short block goes first, since ExpectUntouched needs a document that no import has
    // changed yet. The missing byte counts even when it is only row padding, as in Rgb24Wide321.
    EXPECT_FALSE(doc.ImportPackedDib(
        GlobalMemory::FromBytes(std::span(exact).first(exact.size() - 1)), &why));
    EXPECT_EQ(why.picture, PictureCause::truncatedPixels);
    ExpectUntouched();
    EXPECT_TRUE(doc.ImportPackedDib(GlobalMemory::FromBytes(exact), &why))
        << CauseText(why, Language::english);
    EXPECT_TRUE(doc.IsModified());
}

// The offset is header plus masks plus colour table: 40 + 12 = 52 for bit fields, 40 + 256 * 4 =
// 1064 for 8 bits with biClrUsed 0, and 40 + 5 * 4 = 60 with five entries declared, even at 24
// bits. Rows are rounded up to four bytes, so 321 * 3 = 963 becomes 964. A negative height counts
// by its size: 3 * 12 = 36. The case names become part of the test names, so they must be unique
// and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Headers, PackedDibSizes,
    ::testing::Values(DibCase{"Own", 40, 320, 200, 16, kBiBitfields, 0, 52, 128000},
                      DibCase{"Indexed8", 40, 320, 200, 8, kBiRgb, 0, 1064, 64000},
                      DibCase{"Indexed4", 40, 320, 200, 4, kBiRgb, 0, 104, 32000},
                      DibCase{"Indexed1", 40, 320, 200, 1, kBiRgb, 0, 48, 8000},
                      DibCase{"Rgb24Wide321", 40, 321, 2, 24, kBiRgb, 0, 40, 2 * 964},
                      DibCase{"Rgb24Table5", 40, 4, 4, 24, kBiRgb, 5, 60, 48},
                      // Masks are counted after a 124-byte header too, though it holds them.
                      DibCase{"V5Bitfields32", 124, 4, 4, 32, kBiBitfields, 0, 136, 64},
                      DibCase{"TopDown24", 40, 4, -3, 24, kBiRgb, 0, 40, 36}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocImport, MalformedBlocksAreRefused) {
    const DibCase own{"", 40, 320, 200, 16, kBiBitfields, 0, 52, 128000};
    auto core = PackedDib(own, 128052);
    // A 12-byte header is the older core header, whose fields are laid out differently, so it is
    // refused although enough bytes follow.
    StoreLe32(&core[kBiSizeOffset], 12);
    // Sizes whose products overflow 32 and 64 bits must not wrap into a small requirement.
    const DibCase huge{"", 40, 0x7FFFFFFF, 0x7FFFFFFF, 32, kBiRgb, 0, 40, 0};
    auto wide = PackedDib(huge, 4096);
    StoreLe16(&wide[kBiPlanesOffset], 0xFFFF);
    // A row takes 0x10000 * 4 = 0x40000 bytes, and 0x8000 rows make 2^33, which is 0 in 32-bit
    // arithmetic: a wrapped size would let this 4096-byte block pass.
    const DibCase wrap32{"", 40, 0x10000, 0x8000, 32, kBiRgb, 0, 40, 0};
    const DibCase negative{"", 40, -320, 200, 24, kBiRgb, 0, 40, 0};
    struct {
        const char* name;
        std::vector<std::uint8_t> block;
    } const cases[] = {
        {"39 bytes", PackedDib(own, 39)},
        {"core header", core},
        {"huge", PackedDib(huge, 4096)},
        {"huge with planes", wide},
        {"wraps 32 bits", PackedDib(wrap32, 4096)},
        {"negative width", PackedDib(negative, 4096)},
        {"not a bitmap header", std::vector<std::uint8_t>(128052, 0xFF)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(doc.ImportPackedDib(GlobalMemory::FromBytes(c.block))) << c.name;
        ExpectUntouched();
    }
    EXPECT_FALSE(doc.ImportPackedDib(GlobalMemory()));
    ExpectUntouched();
}

TEST_F(DocImport, TopDownDibShowsItsTopRowAtTheTop) {
    doc.m_bDiffusion = false;
    std::vector<VramImage> pictures;
    for (std::int32_t height : {200, -200}) {
        const auto file = Bmp24(320, height, Gradient);
        // A BMP file without its file header is a packed DIB. Height 200 stores the bottom row
        // first and -200 the top row first, yet both must give the same picture.
        const auto packed = std::span(file).subspan(kBitmapFileHeaderBytes);
        ASSERT_TRUE(doc.ImportPackedDib(GlobalMemory::FromBytes(packed))) << height;
        pictures.push_back(doc.m_vram);
    }
    EXPECT_EQ(pictures[0], pictures[1]);
    // The colour has red in its low byte. The picture word takes green's top six bits at bit 10,
    // red's top five at bit 5 and blue's top five at bit 0.
    const std::uint32_t c = Gradient(5, 0);
    const auto expected = static_cast<std::uint16_t>(((c >> 8) & 0xFC) << 8 | (c & 0xF8) << 2 |
                                                     ((c >> 16) & 0xFF) >> 3);
    EXPECT_EQ(PictureWord(doc.m_vram, 5, 0), expected);
}

// The loader's file, fitted and diffused, matches a separate model of the import.
TEST_F(DocImport, BmpFileOf640By480MatchesTheFitting) {
    WriteBytes(dir / "wide.bmp", Bmp24(640, 480, Gradient));
    ASSERT_TRUE(doc.LoadBmpFile(dir / "wide.bmp"));
    EXPECT_EQ(Crc32(std::span(doc.m_vram).first(kPictureBytes)), 0xA1228F87u);
    ExpectImported();
}

// A file is read for the sampled rows only; the picture is the one of the whole bitmap.
TEST_F(DocImport, BmpFilesGiveThePictureOfTheWholeBitmap) {
    for (auto [w, h] : {std::pair{1000, 700}, {300, 2000}, {2000, 45}}) {
        const auto file = Bmp24(w, h, Gradient);
        WriteBytes(dir / "pic.bmp", file);
        ASSERT_TRUE(doc.LoadBmpFile(dir / "pic.bmp")) << w << "x" << h;
        const VramImage fromFile = doc.m_vram;
        ASSERT_TRUE(doc.ImportBitmap(testing::DecoderValue(LoadBmpImage(file)).get()));
        EXPECT_EQ(doc.m_vram, fromFile) << w << "x" << h;
    }
}

// A picture in memory (from the clipboard) is read by the rules of a picture file: the same bytes
// give the same picture or the same error.
TEST_F(DocImport, PictureBytesAndPictureFilesFollowTheSameRules) {
    auto big = Bmp24(5000, 5000, Gradient);  // 75 MB of rows described, a few present
    big.resize(100000);
    auto cut = Bmp24(64, 64, Gradient);
    cut.resize(cut.size() - 100);
    for (const auto& bytes : {Bmp24(900, 700, Gradient), big, cut}) {
        WriteBytes(dir / "pic.bmp", bytes);
        Failure fromFile;
        const bool loaded = doc.LoadBmpFile(dir / "pic.bmp", &fromFile);
        // A failed load leaves the image alone, so the comparison at the end of the pass also
        // shows that the failed import from memory changed nothing.
        const VramImage fileImage = doc.m_vram;
        const Result<> fromMemory = doc.ImportPictureFile(bytes);
        EXPECT_EQ(fromMemory.ok(), loaded);
        const Failure memoryFailure = fromMemory ? Failure{} : fromMemory.failure();
        EXPECT_EQ(memoryFailure.picture, fromFile.picture)
            << CauseText(memoryFailure, Language::english) << " / "
            << CauseText(fromFile, Language::english);
        EXPECT_EQ(doc.m_vram, fileImage);
    }
}

TEST_F(DocImport, UnloadableBmpFilesChangeNothing) {
    WriteBytes(dir / "text.bmp", std::vector<std::uint8_t>(500, 'x'));
    auto cut = Bmp24(64, 64, Gradient);
    // A row is 64 * 3 = 192 bytes, so the cut takes away part of the last stored row while the
    // headers stay whole.
    cut.resize(cut.size() - 100);
    WriteBytes(dir / "cut.bmp", cut);
    struct {
        const char* file;
        PictureCause error;
    } const cases[] = {{"missing.bmp", PictureCause::fileError},
                       {"text.bmp", PictureCause::notBmp},
                       {"cut.bmp", PictureCause::truncatedPixels}};
    for (const auto& c : cases) {
        Failure why;
        EXPECT_FALSE(doc.LoadBmpFile(dir / c.file, &why)) << c.file;
        EXPECT_EQ(why.picture, c.error) << c.file << ": " << CauseText(why, Language::english);
        EXPECT_EQ(why.path, dir / c.file);
        ExpectUntouched();
    }
}

// The imports and exports reach each other through the document's virtual operations.
class RefusingDoc : public CQuorvelDoc {
public:
    // Counts the calls and refuses each one, so an import that reports failure and raises the
    // count must have come through here.
    bool ImportBitmap(const DibSection* bitmap) override {
        ++imports;
        EXPECT_NE(bitmap, nullptr);
        return false;
    }
    std::unique_ptr<DibSection> CreatePictureBitmap() override {
        return noPicture ? nullptr : CQuorvelDoc::CreatePictureBitmap();
    }
    int imports = 0;
    bool noPicture = false;
};

TEST(VirtualOperations, ResultsPassThroughTheOverrides) {
    TempDir dir;
    RefusingDoc doc;
    doc.OnNewDocument();
    const GlobalMemory block = doc.CreatePackedDib();
    ASSERT_TRUE(block);
    EXPECT_FALSE(doc.ImportPackedDib(block));
    EXPECT_EQ(block.LockCount(), 0);
    ASSERT_TRUE(doc.SaveBmpFile(dir / "pic.bmp"));
    EXPECT_FALSE(doc.LoadBmpFile(dir / "pic.bmp"));
    EXPECT_EQ(doc.imports, 2);
    EXPECT_FALSE(doc.IsModified());

    doc.noPicture = true;
    // The 7 is a marker: when no picture can be made, CreatePackedDib must fail without writing to
    // the header size.
    std::uint32_t headerSize = 7;
    EXPECT_FALSE(doc.CreatePackedDib(&headerSize));
    EXPECT_EQ(headerSize, 7u);
    // The bitmap is needed before the file is created, so a failed save leaves no none.bmp behind.
    EXPECT_FALSE(doc.SaveBmpFile(dir / "none.bmp"));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"pic.bmp"});
}

}  // namespace
}  // namespace quorvel
