/*
 * Checks the samples a document keeps beside its picture, one colour for each picture pixel, taken
 * after fitting and before reduction to the picture's format. They are compared from both sides:
 * reducing them again must give the document's picture bytes, and the sampler's rows for the same
 * bitmap must equal them. The last test follows them through loads, undo, reconversion, saving and
 * opening, since samples that do not belong to the current picture would be wrong for later use.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "codecs/bmp_decoder.h"
#include "convert/dib_pixel_source.h"
#include "convert/picture_conversion.h"
#include "convert/picture_sampling.h"
#include "support/counting_view.h"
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

// The fixtures' colours carry red in the low byte, so 0xFF8000 gives red 0x00, green 0x80 and blue
// 0xFF.
Rgb8 ColourOf(std::uint32_t c) {
    return {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
            static_cast<std::uint8_t>(c >> 16)};
}

// Kept samples given back to a reduction, a row at a time.
class KeptRows final : public SampleRows {
public:
    explicit KeptRows(const FittedSamples& samples) : m_samples(samples) {}
    // Samples lie row after row, so pixel (x, y) is at y * kPictureWidth + x. The index is not
    // checked: the caller must pass kFittedSampleCount samples.
    void Row(int y, RowSamples& out) override {
        for (int x = 0; x < kPictureWidth; ++x) {
            const Rgb8 s = m_samples[static_cast<std::size_t>(y) * kPictureWidth + x];
            out[x] = {s.red, s.green, s.blue};
        }
    }

private:
    // Refers to the samples without copying them, so they must outlive this object and stay
    // unchanged while rows are read.
    const FittedSamples& m_samples;
};

// The samples the document keeps are the ones its reduction turned into the picture: reduced
// again they give the same bytes, under each sampling, dithering, framing and adjustment.
TEST(FittedSamples, AreWhatTheReductionWasGiven) {
    TempDir dir;
    WriteBytes(dir / "a.bmp", Bmp24(517, 333, Gradient));
    WriteBytes(dir / "b.jpg", testing::EncodeJpeg(600, 250, Gradient));
    ConversionSettings area;
    area.resampling = Resampling::area;
    area.dithering = Dithering::floydSteinberg;
    area.framing = Framing::fill;
    ConversionSettings ordered;
    ordered.dithering = Dithering::ordered;
    ordered.linearLight = true;
    ordered.framing = Framing::stretch;
    ConversionSettings adjusted;
    adjusted.adjustments.brightness = 20;
    adjusted.adjustments.saturation = 150;
    for (const ConversionSettings& settings : {ConversionSettings{}, area, ordered, adjusted})
        for (const char* file : {"a.bmp", "b.jpg"})
            for (const bool diffusion : {true, false}) {
                SCOPED_TRACE(::testing::Message() << file << " diffusion " << diffusion
                                                  << " framing " << NameOf(settings.framing));
                CQuorvelDoc doc;
                doc.OnNewDocument();
                doc.m_conversion = settings;
                doc.m_bDiffusion = diffusion;
                ASSERT_TRUE(doc.LoadBmpFile(dir / file));
                // An empty or short set has to stop the test here, before KeptRows indexes into
                // it.
                ASSERT_EQ(doc.GetFittedSamples().size(), kFittedSampleCount);
                KeptRows rows(doc.GetFittedSamples());
                std::array<std::uint8_t, kPictureBytes> again{};
                // The same settings and diffusion flag go in as for the load. If the kept samples
                // already contained part of what the reduction does, such as an adjustment, that
                // part would be applied twice here and the bytes would differ.
                ReduceIntoPicture(rows, settings, diffusion, again);
                EXPECT_TRUE(std::equal(again.begin(), again.end(), doc.m_vram.begin()));
            }
}

// A bitmap's kept samples are the sampler's rows of it; a 320 by 200 picture stretched into
// the picture is its own samples, whether it comes as a bitmap or as a decoder's rows.
TEST(FittedSamples, AreTheSamplersOutput) {
    const std::vector<std::uint8_t> bmp = Bmp24(517, 333, Gradient);
    const auto bitmap = testing::DecoderValue(LoadBmpImage(bmp));
    ASSERT_NE(bitmap, nullptr);
    CQuorvelDoc doc;
    doc.OnNewDocument();
    ASSERT_TRUE(doc.ImportBitmap(bitmap.get()));
    // Point sampling and fit are named outright here, while the document above converted with its
    // default settings. The comparison holds only as long as those defaults are the same two
    // choices, so changing them means changing this call.
    const std::unique_ptr<SampleRows> sampled =
        SamplePicture(DibPixelSource(*bitmap), Resampling::point, Framing::fit);
    RowSamples row;
    for (int y = 0; y < kPictureHeight; ++y) {
        sampled->Row(y, row);
        for (int x = 0; x < kPictureWidth; ++x) {
            const Rgb8 kept =
                doc.GetFittedSamples()[static_cast<std::size_t>(y) * kPictureWidth + x];
            ASSERT_EQ((Rgb{kept.red, kept.green, kept.blue}), row[x]) << x << ", " << y;
        }
    }

    const auto colour = [](int x, int y) { return testing::Opaque(Gradient(x, y)); };
    const std::vector<std::uint8_t> png = testing::EncodePng(kPictureWidth, kPictureHeight, colour);
    // Source and picture have the same size, so stretching has scale 1 both ways and sample (x, y)
    // must be exactly pixel (x, y).
    doc.m_conversion.framing = Framing::stretch;
    ASSERT_TRUE(doc.ImportPictureFile(png).ok());
    const FittedSamples& kept = doc.GetFittedSamples();
    ASSERT_EQ(kept.size(), kFittedSampleCount);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            ASSERT_EQ(kept[static_cast<std::size_t>(y) * kPictureWidth + x],
                      ColourOf(Gradient(x, y)))
                << x << ", " << y;
}

// Only a conversion leaves samples: a new document, a disk image and a RAM file have none;
// undo gives back the samples of the picture it gives back, and a reconversion makes new ones.
TEST(FittedSamples, FollowThePictureTheyCameWith) {
    TempDir dir;
    WriteBytes(dir / "a.bmp", Bmp24(517, 333, Gradient));
    WriteBytes(dir / "b.bmp",
               Bmp24(90, 300, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0u; }));
    WriteBytes(dir / "c.ram", std::vector<std::uint8_t>(kVramImageBytes, 0x5A));
    CQuorvelDoc doc;
    doc.OnNewDocument();
    EXPECT_TRUE(doc.GetFittedSamples().empty());
    ASSERT_TRUE(doc.LoadBmpFile(dir / "a.bmp"));
    // Taken as a copy, because the loads below replace the samples the document holds.
    const FittedSamples first = doc.GetFittedSamples();
    ASSERT_EQ(first.size(), kFittedSampleCount);
    ASSERT_TRUE(doc.LoadBmpFile(dir / "b.bmp"));
    const FittedSamples second = doc.GetFittedSamples();
    EXPECT_NE(second, first);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.GetFittedSamples(), first);

    doc.m_conversion.framing = Framing::stretch;
    // Works from the source of a.bmp, which the undo above brought back. The reconversion is
    // itself a step that can be undone, so the next Undo returns the samples made with the earlier
    // framing.
    ASSERT_TRUE(doc.ReconvertPictureSource().ok());
    EXPECT_EQ(doc.GetFittedSamples().size(), kFittedSampleCount);
    EXPECT_NE(doc.GetFittedSamples(), first);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.GetFittedSamples(), first);

    ASSERT_TRUE(doc.LoadRamFile(dir / "c.ram"));
    EXPECT_TRUE(doc.GetFittedSamples().empty());
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.GetFittedSamples(), first);

    // The disk image carries the picture but not the samples, so opening it again leaves none,
    // even though the document held some when it was saved.
    ASSERT_TRUE(doc.OnSaveDocument(dir / "d.d88").ok());
    ASSERT_TRUE(doc.OnOpenDocument(dir / "d.d88").ok());
    EXPECT_TRUE(doc.GetFittedSamples().empty());
    // Loads a picture first so that the new document has samples to drop; otherwise the check
    // below would pass on a document that was empty already.
    ASSERT_TRUE(doc.LoadBmpFile(dir / "a.bmp"));
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_TRUE(doc.GetFittedSamples().empty());
}

}  // namespace
}  // namespace quorvel
