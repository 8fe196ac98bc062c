#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/bmp_writer.h"
#include "support/picture_encoders.h"
#include "support/picture_fixtures.h"
#include "support/scoped_decode_limit.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using testing::Busy;
using testing::Opaque;
using testing::TempDir;
using testing::WriteBytes;

struct PictureCase {
    const char* name;
    const char* file;
    std::vector<std::uint8_t> bytes;
};

testing::Rgba BusyPixel(int x, int y) { return Opaque(Busy(x, y)); }
std::uint8_t Index(int x, int y) { return static_cast<std::uint8_t>((x / 3 ^ y / 2) & 3); }

std::vector<std::uint8_t> Bmp565(int width, int height) {
    const testing::BmpForm form{.width = width,
                                .height = height,
                                .bitCount = 16,
                                .compression = kBiBitfields,
                                .masks = {0xF800, 0x07E0, 0x001F}};
    return testing::MakeBmpFile(form, testing::PackRows(form, [](std::size_t x, std::size_t y) {
                                    return static_cast<std::uint32_t>((x * 331 + y * 97) & 0xFFFF);
                                }));
}

std::vector<std::uint8_t> Bmp8(int width, int height) {
    const testing::BmpForm form{.width = width,
                                .height = height,
                                .bitCount = 8,
                                .palette = {0x000000, 0xFF8000, 0x30C0F0, 0xFFFFFF}};
    return testing::MakeBmpFile(
        form, testing::PackRows(form, [](std::size_t x, std::size_t y) {
            return static_cast<std::uint32_t>(Index(static_cast<int>(x), static_cast<int>(y)));
        }));
}

// One picture of each format and of each way its decoder gives its pixels; the JPEG and lossy
// WebP are large enough to be decoded reduced, the first JPEG to another scale for fit than for
// fill, the second to the same.
std::vector<PictureCase> Pictures() {
    return {
        {"jpeg", "a.jpg", testing::EncodeJpeg(1300, 500, Busy)},
        {"jpeg of one scale", "k.jpg", testing::EncodeJpeg(1600, 1000, Busy)},
        {"turned progressive jpeg", "b.jpg",
         testing::EncodeJpeg(500, 1300, Busy, {.progressive = true, .exifOrientation = 6})},
        {"png", "c.png", testing::EncodePng(333, 217, BusyPixel)},
        {"interlaced png", "d.png", testing::EncodePng(333, 217, BusyPixel, {.interlaced = true})},
        {"24-bit bmp", "e.bmp", testing::Bmp24(517, 333, Busy)},
        {"16-bit bmp", "f.bmp", Bmp565(517, 333)},
        {"8-bit bmp", "g.bmp", Bmp8(401, 250)},
        {"interlaced gif", "h.gif", testing::EncodeGif(401, 250, Index, {.interlaced = true})},
        {"lossy webp", "i.webp", testing::EncodeWebp(900, 500, BusyPixel, {.lossy = true})},
        {"lossless webp", "j.webp", testing::EncodeWebp(300, 200, BusyPixel)},
    };
}

struct Change {
    const char* name;
    ConversionSettings settings;
    bool diffusion = true;
};

ConversionSettings Framed(PixelAspect aspect, ConversionSettings s = {}, FramingFocus focus = {}) {
    s.pixelAspect = aspect;
    s.focus = focus;
    return s;
}

ConversionSettings Adjusted(int brightness, int contrast, int saturation, int gamma,
                            ConversionSettings s = {}) {
    s.adjustments = {brightness, contrast, saturation, gamma};
    return s;
}

// Each setting changed on its own from the defaults, and some together; the framings and the
// pixel aspects change the box a JPEG or WebP is decoded for.
std::vector<Change> Changes() {
    const ConversionSettings fill{Resampling::point, Dithering::sierraLite, false, Framing::fill};
    const ConversionSettings all{Resampling::area, Dithering::atkinson, true, Framing::fill};
    return {
        {"area", {Resampling::area}},
        {"floyd-steinberg", {Resampling::point, Dithering::floydSteinberg}},
        {"atkinson", {Resampling::point, Dithering::atkinson}},
        {"ordered", {Resampling::point, Dithering::ordered}},
        {"no dithering", {Resampling::point, Dithering::none}},
        {"linear light", {Resampling::point, Dithering::sierraLite, true}},
        {"diffusion off", {}, false},
        {"fill", fill},
        {"stretch", {Resampling::point, Dithering::sierraLite, false, Framing::stretch}},
        {"area fill atkinson linear", all},
        {"brightness", Adjusted(30, 0, 100, 100)},
        {"contrast", Adjusted(0, -40, 100, 100)},
        {"saturation", Adjusted(0, 0, 160, 100)},
        {"gamma", Adjusted(0, 0, 100, 220)},
        {"every adjustment, area fill", Adjusted(-20, 35, 40, 70, all)},
        {"monitor pixels", Framed(kMonitorPixels)},
        {"monitor pixels, fill kept at the top left", Framed(kMonitorPixels, fill, {0, 0})},
        {"wide pixels, area", Framed({3, 2}, {Resampling::area})},
        {"fit again", {}},
    };
}

// The picture a new document that keeps no decode makes of the file under the settings.
std::vector<std::uint8_t> Fresh(const std::filesystem::path& file, const Change& c) {
    CQuorvelDoc fresh;
    fresh.m_conversion = c.settings;
    fresh.m_bDiffusion = c.diffusion;
    EXPECT_TRUE(fresh.LoadBmpFile(file));
    return {fresh.m_vram.begin(), fresh.m_vram.begin() + kPictureBytes};
}

std::vector<std::uint8_t> Picture(const CQuorvelDoc& doc) {
    return {doc.m_vram.begin(), doc.m_vram.begin() + kPictureBytes};
}

void Apply(CQuorvelDoc& doc, const Change& c) {
    doc.m_conversion = c.settings;
    doc.m_bDiffusion = c.diffusion;
}

// Through a row of setting changes, each preview and each conversion of the kept decode is the
// picture a fresh load of the file under the new settings makes, for every kind of picture and
// whatever the settings of the first load (the area resampling streams a BMP file's rows, the
// point sampling reads it as a bitmap).
TEST(DecodedSource, ConversionsOfTheKeptDecodeAreFreshLoads) {
    TempDir dir;
    for (const PictureCase& p : Pictures()) {
        WriteBytes(dir / p.file, p.bytes);
        for (Resampling first : {Resampling::point, Resampling::area}) {
            SCOPED_TRACE(std::string(p.name) + " loaded under " + std::string(NameOf(first)));
            CQuorvelDoc doc;
            doc.m_keepDecodes = true;
            doc.m_conversion.resampling = first;
            ASSERT_TRUE(doc.LoadBmpFile(dir / p.file));
            EXPECT_FALSE(doc.GetPictureSource().decoded.empty());
            for (const Change& c : Changes()) {
                SCOPED_TRACE(c.name);
                const std::vector<std::uint8_t> fresh = Fresh(dir / p.file, c);
                Apply(doc, c);
                std::array<std::uint8_t, kPictureBytes> preview{};
                ASSERT_TRUE(doc.PreviewPictureSource(c.settings, preview));
                EXPECT_TRUE(std::equal(preview.begin(), preview.end(), fresh.begin()));
                ASSERT_TRUE(doc.ReconvertPictureSource());
                EXPECT_TRUE(Picture(doc) == fresh);
            }
        }
    }
}

// The file may change or go after the load: the kept decode is the picture the user loaded, and
// every setting that asks for the same decode converts it, the clipboard's picture files too.
// Once the other boxes' decodes of a reduced photo were made, all are kept.
TEST(DecodedSource, TheLoadedPictureStaysWhenItsFileChangesOrGoes) {
    TempDir dir;
    for (const PictureCase& p : Pictures()) {
        SCOPED_TRACE(p.name);
        WriteBytes(dir / p.file, p.bytes);
        std::vector<std::vector<std::uint8_t>> fresh;
        for (const Change& c : Changes()) fresh.push_back(Fresh(dir / p.file, c));
        for (bool held : {false, true}) {
            SCOPED_TRACE(held ? "held in memory" : "file");
            CQuorvelDoc doc;
            doc.m_keepDecodes = true;
            WriteBytes(dir / p.file, p.bytes);
            ASSERT_TRUE(held ? doc.ImportPictureFile(p.bytes).ok() : doc.LoadBmpFile(dir / p.file));
            // Every box the changes ask for (the other framings, other pixel aspects) decoded
            // once more while the file is there.
            const std::vector<Change> changes = Changes();
            for (const Change& c : changes) {
                Apply(doc, c);
                ASSERT_TRUE(doc.ReconvertPictureSource());
            }
            std::filesystem::remove(dir / p.file);
            for (std::size_t i = 0; i < changes.size(); ++i) {
                SCOPED_TRACE(changes[i].name);
                Apply(doc, changes[i]);
                ASSERT_TRUE(doc.ReconvertPictureSource());
                EXPECT_TRUE(Picture(doc) == fresh[i]);
            }
        }
    }
}

// A decode larger than the bound is not kept, nor any by a document that converts once: each
// conversion reads the file as it now is.
TEST(DecodedSource, APictureNotKeptIsReadFromItsFileAgain) {
    TempDir dir;
    const std::vector<std::uint8_t> other =
        testing::EncodePng(333, 217, [](int x, int y) { return Opaque(testing::Noise(x, y)); });
    WriteBytes(dir / "other.png", other);
    const Change floyd = Changes()[1];
    for (const bool overTheBound : {true, false})
        for (const PictureCase& p : Pictures()) {
            SCOPED_TRACE(std::string(p.name) + (overTheBound ? " over the bound" : " not kept"));
            // A BMP's bitmap is counted at four bytes a pixel, a decoder's rows at three.
            const testing::ScopedDecodeLimit limit(overTheBound ? 20000 : kMaxDecodedSourceBytes);
            CQuorvelDoc doc;
            doc.m_keepDecodes = overTheBound;
            WriteBytes(dir / p.file, p.bytes);
            ASSERT_TRUE(doc.LoadBmpFile(dir / p.file));
            EXPECT_TRUE(doc.GetPictureSource().decoded.empty());
            WriteBytes(dir / p.file, other);
            Apply(doc, floyd);
            std::array<std::uint8_t, kPictureBytes> preview{};
            ASSERT_TRUE(doc.PreviewPictureSource(floyd.settings, preview));
            ASSERT_TRUE(doc.ReconvertPictureSource());
            const std::vector<std::uint8_t> fresh = Fresh(dir / "other.png", floyd);
            EXPECT_TRUE(Picture(doc) == fresh);
            EXPECT_TRUE(std::equal(preview.begin(), preview.end(), fresh.begin()));
            EXPECT_TRUE(doc.GetPictureSource().decoded.empty());
        }
}

// A photo reduced to the same size for either box is decoded once: the other framing's first
// conversion reads its header only, and both are converted from the one decode.
TEST(DecodedSource, APhotoReducedAlikeForEitherBoxIsDecodedOnce) {
    TempDir dir;
    const std::vector<PictureCase> pictures = Pictures();
    for (const bool alike : {false, true}) {
        const PictureCase& p = pictures[alike ? 1 : 0];
        SCOPED_TRACE(p.name);
        WriteBytes(dir / p.file, p.bytes);
        CQuorvelDoc doc;
        doc.m_keepDecodes = true;
        ASSERT_TRUE(doc.LoadBmpFile(dir / p.file));
        Apply(doc, Changes()[7]);
        ASSERT_TRUE(doc.ReconvertPictureSource());
        const DecodedPictures& decoded = doc.GetPictureSource().decoded;
        ASSERT_EQ(decoded.size(), 2u);
        EXPECT_EQ(decoded[0]->pixels == decoded[1]->pixels, alike);
    }
}

// The undo of a conversion gives back the picture with the same source and kept decodes, from
// which the next conversion is made without the file.
TEST(DecodedSource, UndoOfAConversionGivesBackThePictureAndItsDecodes) {
    TempDir dir;
    const PictureCase p = Pictures()[0];
    WriteBytes(dir / p.file, p.bytes);
    CQuorvelDoc doc;
    doc.m_keepDecodes = true;
    ASSERT_TRUE(doc.LoadBmpFile(dir / p.file));
    const std::vector<std::uint8_t> loaded = Picture(doc);
    const DecodedPictures decoded = doc.GetPictureSource().decoded;
    ASSERT_EQ(decoded.size(), 1u);
    for (const Change& c : {Changes()[1], Changes()[7]}) {
        SCOPED_TRACE(c.name);
        Apply(doc, c);
        ASSERT_TRUE(doc.ReconvertPictureSource());
        ASSERT_TRUE(doc.Undo());
        EXPECT_TRUE(Picture(doc) == loaded);
        EXPECT_EQ(doc.GetPictureSource().file, dir / p.file);
        EXPECT_EQ(doc.GetPictureSource().decoded, decoded);
    }
    std::filesystem::remove(dir / p.file);
    Apply(doc, Changes()[1]);
    ASSERT_TRUE(doc.ReconvertPictureSource());
    CQuorvelDoc fresh;
    Apply(fresh, Changes()[1]);
    ASSERT_TRUE(fresh.ImportPictureFile(p.bytes));
    EXPECT_TRUE(Picture(doc) == Picture(fresh));
}

}  // namespace
}  // namespace quorvel
