/*
 * Decodes small generated PNG, GIF and JPEG pictures through Deliver, which may hand out pixels in
 * the file's own order, and compares the result with the picture as read in rows. Interlaced files
 * are held against the same pixels stored without interlacing, and turned JPEGs against a rotation
 * worked out here. A PixelGrid acts as the sink: it keeps the colours, counts how often each pixel
 * was given and can say which rows and columns it wants. The later tests cover such partial wants,
 * a Deliver that starts after some rows are consumed, and files cut short.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/picture_decoder.h"
#include "support/decoded_picture.h"
#include "support/decoder_value.h"
#include "support/picture_encoders.h"
#include "support/pixel_grid.h"

namespace quorvel {
namespace {

using testing::Busy;
using testing::PixelGrid;
using testing::Rgba;

// The result may be null, with the cause left in error, so callers test the pointer before they
// use it.
std::unique_ptr<PictureRows> Open(const std::vector<std::uint8_t>& file, PictureCause* error,
                                  DecodeRequest request = {}) {
    return testing::DecoderValue(OpenPictureRows(std::make_unique<MemorySource>(file), request),
                                 error);
}

using Read = testing::DecodedPicture;

Read InRows(const std::vector<std::uint8_t>& file) { return testing::DecodeInRows(file); }

// The picture given to a grid through Deliver; the grid's wants set by want before.
struct Delivered {
    PictureCause error = PictureCause::none;
    PixelGrid grid{0, 0};
};

// Opens the file first because the grid needs the decoder's width and height. If opening fails,
// the grid stays 0 by 0 and error holds the cause; otherwise error ends up as the result of the
// Deliver call.
Delivered Deliver(const std::vector<std::uint8_t>& file,
                  const std::function<void(PixelGrid&)>& want = {}) {
    Delivered d;
    const auto rows = Open(file, &d.error);
    if (!rows) return d;
    d.grid = PixelGrid(rows->Width(), rows->Height());
    // Runs after the grid has been replaced by one of the right size, since wants set on the
    // earlier grid would be lost with it.
    if (want) want(d.grid);
    d.error = rows->Deliver(d.grid);
    return d;
}

// Adam7 in every form the decoder reduces, at sizes whose passes are partly or wholly empty:
// the pixels are the plain picture's, each given once, pass by pass.
TEST(PixelOrder, InterlacedPngGivesThePlainPicturesPixelsPassByPass) {
    const auto busy = [](int x, int y) { return testing::Opaque(Busy(x, y)); };
    const auto deep = [](int x, int y) {
        // The casts wrap modulo 65536, which spreads values over the whole 16-bit range: x = 8, y
        // = 0 gives 72008, stored as 6472.
        return Rgba{static_cast<std::uint16_t>(x * 9001 + y * 77),
                    static_cast<std::uint16_t>(y * 4099 + 13), static_cast<std::uint16_t>(x ^ y),
                    static_cast<std::uint16_t>(65535 - x * 3000)};
    };
    // The remainder keeps the index within the three palette entries given below, though two bits
    // could hold a fourth value.
    const auto index = [](int x, int y) { return Rgba{static_cast<std::uint16_t>((x + y) % 3)}; };
    const auto greyAlpha = [](int x, int y) {
        return Rgba{static_cast<std::uint16_t>(x * 30 + y), 0, 0,
                    static_cast<std::uint16_t>(255 - y * 20)};
    };
    // Each form is encoded twice, differing only in interlacing, so depth, palette, alpha or
    // profile handling applies to both sides of the comparison and a mismatch points to the pixel
    // order.
    const struct {
        const char* name;
        std::function<Rgba(int, int)> pixel;
        testing::PngForm form;
    } forms[] = {
        {"rgb8", busy, {}},
        {"rgba16", deep, {.colourType = 6, .bitDepth = 16}},
        {"rgb16", deep, {.colourType = 2, .bitDepth = 16}},
        {"palette with alpha",
         index,
         {.colourType = 3,
          .bitDepth = 2,
          .palette = {0x102030, 0xC86432, 0x00FF7F},
          .paletteAlpha = {255, 51, 128}}},
        {"grey alpha 8", greyAlpha, {.colourType = 4, .bitDepth = 8}},
        {"wide gamut profile", busy, {.icc = testing::WideGamutProfile()}},
    };
    // At 1x1 only the first Adam7 pass has a pixel. At 2x3 passes 2, 3 and 4 are empty, as they
    // start at column 4, row 4 and column 2. From 5x5 on, every pass has at least one pixel.
    const struct { int width, height; } sizes[] = {{1, 1}, {2, 3}, {5, 5}, {9, 7}, {37, 21}};
    for (const auto& f : forms) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::string(f.name) + " " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            const Read plain = InRows(testing::EncodePng(size.width, size.height, f.pixel, f.form));
            ASSERT_EQ(plain.error, PictureCause::none) << PictureCauseText(plain.error);
            testing::PngForm interlacedForm = f.form;
            interlacedForm.interlaced = true;
            const auto interlaced =
                testing::EncodePng(size.width, size.height, f.pixel, interlacedForm);
            const Delivered d = Deliver(interlaced);
            ASSERT_EQ(d.error, PictureCause::none) << PictureCauseText(d.error);
            // Equal colours alone would not show a pixel given twice with the same value, so the
            // counts are checked as well.
            EXPECT_TRUE(d.grid.EachWantedOnce());
            EXPECT_EQ(d.grid.rgb, plain.rgb);
            // The first pass's pixels lie 8 apart.
            EXPECT_EQ(d.grid.first.stepX, 8);
            // The width divided by 8, rounded up: 37 columns give 5 pixels, at 0, 8, 16, 24 and
            // 32.
            EXPECT_EQ(d.grid.first.count, (size.width + 7) / 8);
            EXPECT_EQ(InRows(interlaced).rgb, plain.rgb);
        }
    }
}

// Frames of every height up to that of two whole interlace groups, some on a wider screen: the
// pixels are those of the same frame stored without interlacing.
TEST(PixelOrder, InterlacedGifGivesThePlainFramesPixels) {
    const auto index = [](int x, int y) { return static_cast<std::uint8_t>((x * 3 + y) % 4); };
    // A height of 1 fills only the first interlace pass, while 9 is the first height to put a
    // second row, row 8, into it.
    for (int height = 1; height <= 9; ++height) {
        for (const bool onScreen : {false, true}) {
            SCOPED_TRACE(std::to_string(height) + (onScreen ? " on a screen" : ""));
            testing::GifForm form;
            // Offsets 2 and 3 leave screen around the frame on every side: it covers columns 2 to
            // 6 of 9 and, at height 9, rows 3 to 11 of 13. The assignment replaces the whole form,
            // so interlaced is set only afterwards.
            if (onScreen) form = {.screenWidth = 9, .screenHeight = 13, .left = 2, .top = 3};
            const Read plain = InRows(testing::EncodeGif(5, height, index, form));
            ASSERT_EQ(plain.error, PictureCause::none) << PictureCauseText(plain.error);
            form.interlaced = true;
            const auto interlaced = testing::EncodeGif(5, height, index, form);
            const Delivered d = Deliver(interlaced);
            ASSERT_EQ(d.error, PictureCause::none) << PictureCauseText(d.error);
            EXPECT_TRUE(d.grid.EachWantedOnce());
            EXPECT_EQ(d.grid.rgb, plain.rgb);
            EXPECT_EQ(InRows(interlaced).rgb, plain.rgb);
        }
    }
}

// The stored picture turned as each orientation says, displayed (x, y) read from the stored
// pixel the camera meant.
std::vector<std::uint8_t> Turned(const Read& stored, int orientation) {
    const int w = stored.width, h = stored.height;
    // Orientations 5 to 8 exchange rows and columns, so a 13x9 stored picture is shown as 9x13.
    const bool swap = orientation >= 5;
    const int tw = swap ? h : w, th = swap ? w : h;
    std::vector<std::uint8_t> out(stored.rgb.size());
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            // Both tables are indexed by the orientation itself, 1 to 8, with entry 0 as filler.
            // For orientation 6 and a 13x9 picture, displayed (0, 0) reads stored column 0, row 8,
            // the bottom left corner. Entries for other orientations may lie outside the picture,
            // which is harmless because only the selected one is used as an index.
            const int sx[] = {0, x, w - 1 - x, w - 1 - x, x, y, y, w - 1 - y, w - 1 - y};
            const int sy[] = {0, y, y, h - 1 - y, h - 1 - y, x, h - 1 - x, h - 1 - x, x};
            for (int c = 0; c < 3; ++c)
                out[(static_cast<std::size_t>(y) * tw + x) * 3 + c] =
                    stored
                        .rgb[(static_cast<std::size_t>(sy[orientation]) * w + sx[orientation]) * 3 +
                             c];
        }
    return out;
}

// Width and height are those of the stored picture, before turning. Pixels and quality are the
// same for each orientation, so files of one size can be compared despite lossy coding.
std::vector<std::uint8_t> TurnedJpeg(int orientation, int width = 13, int height = 9) {
    return testing::EncodeJpeg(width, height, Busy,
                               {.quality = 100, .exifOrientation = orientation});
}

// Each stored row is given where the turned picture shows it: the same pixels as the stored
// picture turned, whether given in runs or read in rows.
TEST(PixelOrder, TurnedJpegGivesTheStoredRowsWhereTheyAreShown) {
    const Read stored = InRows(TurnedJpeg(0));
    ASSERT_EQ(stored.error, PictureCause::none);
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE(o);
        const auto file = TurnedJpeg(o);
        const Delivered d = Deliver(file);
        ASSERT_EQ(d.error, PictureCause::none) << PictureCauseText(d.error);
        // Unequal sides make a missed exchange of width and height show up here, before the pixels
        // are compared.
        ASSERT_EQ(d.grid.width, o >= 5 ? stored.height : stored.width);
        EXPECT_TRUE(d.grid.EachWantedOnce());
        EXPECT_EQ(d.grid.rgb, Turned(stored, o));
        // One run per stored row, 9 in all, even for orientations 5 to 8 where each run becomes a
        // displayed column.
        EXPECT_EQ(d.grid.runs, stored.height);
        EXPECT_EQ(InRows(file).rgb, Turned(stored, o));
    }
}

// A sink that wants every third row and every fourth column is given those pixels as a full
// decode has them, and no run wholly outside them: a turned JPEG drops stored rows none of whose
// pixels are wanted, row or column as it is turned.
TEST(PixelOrder, RowsAndColumnsNotWantedAreLeftOut) {
    // Wants rows 1, 4, 7 and so on, and in them columns 2, 6, 10 and so on.
    const auto some = [](PixelGrid& g) {
        g.wantsRow = [](std::int32_t y) { return y % 3 == 1; };
        g.wantsColumn = [](std::int32_t x) { return x % 4 == 2; };
    };
    const auto someRows = [](PixelGrid& g) {
        g.wantsRow = [](std::int32_t y) { return y % 3 == 1; };
    };
    const auto pixel = [](int x, int y) { return testing::Opaque(Busy(x, y)); };
    const auto index = [](int x, int y) { return static_cast<std::uint8_t>((x * 3 + y) % 4); };
    const struct {
        std::string name;
        std::vector<std::uint8_t> file;
        std::function<void(PixelGrid&)> want;
    } cases[] = {
        {"png interlaced", testing::EncodePng(19, 17, pixel, {.interlaced = true}), someRows},
        {"gif interlaced", testing::EncodeGif(19, 17, index, {.interlaced = true}), someRows},
        {"jpeg", TurnedJpeg(1, 19, 17), some},
        {"jpeg 2", TurnedJpeg(2, 19, 17), some},
        {"jpeg 3", TurnedJpeg(3, 19, 17), some},
        {"jpeg 5", TurnedJpeg(5, 19, 17), some},
        {"jpeg 6", TurnedJpeg(6, 19, 17), some},
        {"jpeg 8", TurnedJpeg(8, 19, 17), some},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Delivered all = Deliver(c.file);
        const Delivered d = Deliver(c.file, c.want);
        ASSERT_EQ(d.error, PictureCause::none) << PictureCauseText(d.error);
        EXPECT_TRUE(d.grid.EachWantedOnce());
        EXPECT_EQ(d.grid.unwantedRuns, 0);
        // Shows that the wants really save runs. For "jpeg 6" the 17 stored rows are displayed
        // columns, and only 4 of them, shown at columns 2, 6, 10 and 14, hold wanted pixels.
        EXPECT_LT(d.grid.runs, all.grid.runs);
        // The full decode ran without wants; setting them on a copy afterwards picks the expected
        // pixels out of it. The whole rgb buffers can't be compared, because the dropped runs
        // never reached the other grid.
        PixelGrid full = all.grid;
        c.want(full);
        EXPECT_EQ(d.grid.Wanted(), full.Wanted());
    }
}

// Rows read or passed over before a Deliver are not given again, in whatever direction the runs
// cross them.
TEST(PixelOrder, DeliverGivesOnlyTheRowsNotReadYet) {
    const auto pixel = [](int x, int y) { return testing::Opaque(Busy(x, y)); };
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files{
        {"png interlaced", testing::EncodePng(11, 10, pixel, {.interlaced = true})}};
    for (int o = 2; o <= 8; ++o)
        files.push_back({"jpeg " + std::to_string(o), TurnedJpeg(o, 11, 10)});
    for (const auto& [name, file] : files) {
        // Passing over rows must move the position just as reading them does, so both ways share
        // the same expectations.
        for (const bool read : {false, true}) {
            SCOPED_TRACE(name + (read ? " read" : " skipped"));
            const Read whole = InRows(file);
            PictureCause error = PictureCause::none;
            const auto rows = Open(file, &error);
            ASSERT_TRUE(rows);
            // Counts displayed rows. In orientations 5 to 8 each stored row runs down a displayed
            // column and so crosses this limit: its pixels in rows 0 to 3 must be held back and
            // the rest given.
            constexpr std::int32_t kFirst = 4;
            std::vector<std::uint8_t> row(static_cast<std::size_t>(rows->Width()) * 3);
            for (std::int32_t y = 0; y < kFirst; ++y)
                ASSERT_EQ(read ? rows->ReadRow(row) : rows->SkipRows(1), PictureCause::none);
            PixelGrid grid(rows->Width(), rows->Height());
            ASSERT_EQ(rows->Deliver(grid), PictureCause::none);
            // Deliver consumes the remaining rows, leaving the position at the end.
            EXPECT_EQ(rows->NextRow(), rows->Height());
            for (std::int32_t y = 0; y < grid.height; ++y)
                for (std::int32_t x = 0; x < grid.width; ++x) {
                    const std::size_t at = static_cast<std::size_t>(y) * grid.width + x;
                    ASSERT_EQ(grid.given[at], y < kFirst ? 0 : 1) << x << ", " << y;
                    if (y >= kFirst) {
                        ASSERT_EQ(grid.rgb[at * 3 + 1], whole.rgb[at * 3 + 1]) << x << ", " << y;
                    }
                }
        }
    }
}

// A file cut in the middle of its pixels stops the Deliver with its cause, which every later
// read gives again; what was given before stays given.
TEST(PixelOrder, ACutFileStopsTheDeliverWithItsCause) {
    const auto pixel = [](int x, int y) { return testing::Opaque(Busy(x, y)); };
    const auto index = [](int x, int y) { return static_cast<std::uint8_t>((x * y) % 4); };
    // Keeps the first two thirds of the bytes, so 1000 become 666: enough for the file to open, as
    // asserted below, but not for all of its pixels. The file is taken by value and the shortened
    // copy returned.
    const auto cut = [](std::vector<std::uint8_t> file) {
        file.resize(file.size() * 2 / 3);
        return file;
    };
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
    } cases[] = {
        {"png interlaced", cut(testing::EncodePng(200, 200, pixel, {.interlaced = true}))},
        {"png interlaced 16-bit",
         cut(testing::EncodePng(200, 200, pixel, {.bitDepth = 16, .interlaced = true}))},
        {"gif interlaced", cut(testing::EncodeGif(200, 200, index, {.interlaced = true}))},
        {"jpeg turned", cut(testing::EncodeJpeg(200, 200, Busy, {.exifOrientation = 6}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureCause error = PictureCause::none;
        const auto rows = Open(c.file, &error);
        ASSERT_TRUE(rows) << PictureCauseText(error);
        PixelGrid grid(rows->Width(), rows->Height());
        EXPECT_EQ(rows->Deliver(grid), PictureCause::truncatedPixels);
        // The failure has to persist: a second call on the same decoder repeats the cause instead
        // of starting over.
        EXPECT_EQ(rows->Deliver(grid), PictureCause::truncatedPixels);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(rows->Width()) * 3);
        EXPECT_EQ(rows->ReadRow(row), PictureCause::truncatedPixels);
        // Checked after both Delivers into the same grid, so a second call that gave the early
        // pixels again would show up as a count of 2.
        for (const int n : grid.given) ASSERT_LE(n, 1);
        // A fresh decoder reading in rows must report the same cause as the Deliver path.
        EXPECT_EQ(InRows(c.file).error, PictureCause::truncatedPixels);
    }
}

}  // namespace
}  // namespace quorvel
