/*
 * Builds a folder tree of starting inputs, one subfolder per fuzz target, from synthetic pictures
 * made in memory. Bitmaps start as a table of header forms; main fills in their pixels, loads the
 * finished file back as a check and then stores it for several targets. The other picture formats
 * come straight from the test encoders, and the sampler's inputs are packed byte by byte. The
 * steps in main depend on their order, because a later one copies the encoded pictures into a
 * folder that the bitmap step creates. Nothing is random, so a second run writes the same patterns
 * under the same names.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "codecs/bmp_decoder.h"
#include "disk/d88_image.h"
#include "disk/vram_image.h"
#include "framework/archive.h"
#include "framework/file.h"
#include "support/bmp_writer.h"
#include "support/picture_encoders.h"

// Writes small valid inputs for the fuzzers: BMP files and packed DIBs of each form the decoder
// reads, PNG, JPEG, GIF and WebP files of the forms their decoders treat apart, and disk images.
// Usage: quorvel_fuzz_seed_writer SEED-FOLDER
namespace {

using quorvel::testing::BmpForm;
namespace fs = std::filesystem;

// Makes the parent folder on demand, so callers name a target's folder without preparing it. main
// also relies on this for fuzz_bmp_file, which must exist before other seeds are copied into it.
// An older file of the same name is replaced, not appended to.
void Write(const fs::path& path, std::span<const std::uint8_t> bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The name becomes the file's stem in four target folders, so two seeds with one name would
// overwrite each other.
struct Seed {
    std::string name;
    BmpForm form;
    std::vector<std::uint8_t> rle;  // run-length data; empty for uncompressed forms
};

// The forms carry header fields and no pixels, except for the two run-length ones, whose data is
// written by hand to match their width and height. A form added here must be one that LoadBmpImage
// accepts, or main stops with an error.
std::vector<Seed> BitmapSeeds() {
    using namespace quorvel;
    const std::vector<std::uint32_t> palette{0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    // Read as RLE8: three pixels of 1, end of line (0, 0), three literal pixels 2, 3, 1 with a
    // zero byte to pad them to an even length, a move by one column and one row (0, 2, 1, 1), a
    // run of 2s, and the end of the bitmap (0, 1). So runs, literals, a delta and both end marks
    // are covered.
    const std::vector<std::uint8_t> rle8{3, 1, 0, 0, 0, 3, 2, 3, 1, 0, 0, 2, 1, 1, 2, 2, 0, 1};
    // Read as RLE4, where a run alternates the two halves of its byte: 7, 0x12 gives 1, 2, 1, 2
    // and so on. After the end of line, three literal pixels 3, 2, 1 fill one and a half bytes;
    // the last half byte is unused, and two bytes need no further padding.
    const std::vector<std::uint8_t> rle4{7, 0x12, 0, 0, 0, 3, 0x32, 0x10, 0, 1};
    // The 12 and 16 byte headers end before the field that counts colours, so those two forms
    // carry the full table of 256 entries that 8 bits imply. The 108 and 124 byte headers hold an
    // alpha mask as well, hence four masks there, while the plain bit-field form gives three.
    return {
        {"1bpp", {.width = 9, .height = 3, .bitCount = 1, .palette = {0, 0xFFFFFF}}, {}},
        {"2bpp", {.width = 5, .height = 3, .bitCount = 2, .palette = palette}, {}},
        {"4bpp", {.width = 5, .height = 3, .bitCount = 4, .palette = palette, .clrUsed = 4}, {}},
        {"8bpp", {.width = 5, .height = 3, .bitCount = 8, .palette = palette, .clrUsed = 4}, {}},
        {"8bpp-core",
         {.headerSize = 12,
          .width = 3,
          .height = 2,
          .bitCount = 8,
          .palette = std::vector<std::uint32_t>(256, 0x123456)},
         {}},
        {"8bpp-os2",
         {.headerSize = 16,
          .width = 3,
          .height = 2,
          .bitCount = 8,
          .palette = std::vector<std::uint32_t>(256, 0x654321)},
         {}},
        {"16bpp", {.width = 3, .height = 2, .bitCount = 16}, {}},
        {"16bpp-565",
         {.width = 320,
          .height = 2,
          .bitCount = 16,
          .compression = kBiBitfields,
          .masks = {0xF800, 0x07E0, 0x001F}},
         {}},
        {"16bpp-v4",
         {.headerSize = 108,
          .width = 3,
          .height = 2,
          .bitCount = 16,
          .compression = kBiBitfields,
          .masks = {0xF800, 0x07E0, 0x001F, 0}},
         {}},
        {"16bpp-alpha",
         {.width = 3,
          .height = 2,
          .bitCount = 16,
          .compression = kBiAlphaBitfields,
          .masks = {0x0F00, 0x00F0, 0x000F, 0xF000}},
         {}},
        {"24bpp", {.width = 5, .height = 3, .bitCount = 24}, {}},
        {"24bpp-topdown-gap", {.width = 5, .height = -3, .bitCount = 24, .gap = 6}, {}},
        // Taller and wider than the picture, so that only some rows and columns are sampled.
        {"24bpp-tall", {.width = 3, .height = 450, .bitCount = 24}, {}},
        {"8bpp-wide", {.width = 700, .height = 2, .bitCount = 8, .palette = palette}, {}},
        {"32bpp", {.width = 3, .height = 2, .bitCount = 32}, {}},
        {"32bpp-v5",
         {.headerSize = 124,
          .width = 3,
          .height = 2,
          .bitCount = 32,
          .compression = kBiBitfields,
          .masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}},
         {}},
        {"rle8",
         {.width = 5, .height = 3, .bitCount = 8, .compression = kBiRle8, .palette = palette},
         rle8},
        {"rle4",
         {.width = 5, .height = 2, .bitCount = 4, .compression = kBiRle4, .palette = palette},
         rle4},
    };
}

// A pattern of rows so that the seeds are not all zero.
std::vector<std::uint32_t> Pattern(const BmpForm& form) {
    // A negative height marks a top-down bitmap. Without the sign change, the cast to an unsigned
    // type would turn -3 rows into an enormous count; with it, 5 by -3 gives 15 values.
    const std::size_t count =
        static_cast<std::size_t>(form.width) *
        static_cast<std::size_t>(form.height < 0 ? -form.height : form.height);
    // Shifting a 32-bit one by 32 places is undefined, so 32-bit pixels get their full mask by
    // name. For 4 bits the other branch gives 16 - 1 = 15.
    const std::uint32_t valueMask = form.bitCount >= 32 ? 0xFFFFFFFFu : (1u << form.bitCount) - 1;
    std::vector<std::uint32_t> values(count);
    // The multiplier is odd, so its low bits change at each step. With 8 bits the values start 0,
    // 177, 98, 19. They are not held to the palette's size: at 4 bits the fifteen values run from
    // 0 to 14, although that form lists four colours.
    for (std::size_t i = 0; i < count; ++i)
        values[i] = static_cast<std::uint32_t>(i * 2654435761u) & valueMask;
    return values;
}

using quorvel::testing::Busy;

// Splits Busy's packed value into channels from the low byte up and adds an alpha that depends on
// the column: 0, 40, 80 and so on up to 240 at x = 6, then 280 & 0xFF = 24 at x = 7.
quorvel::testing::Rgba BusyRgba(int x, int y) {
    const std::uint32_t c = Busy(x, y);
    return {static_cast<std::uint16_t>(c & 0xFF), static_cast<std::uint16_t>(c >> 8 & 0xFF),
            static_cast<std::uint16_t>(c >> 16), static_cast<std::uint16_t>(x * 40 & 0xFF)};
}

// The four folder names are repeated in main's copying loop, so a renamed or added decoder folder
// has to be changed in both places.
void WritePictureSeeds(const fs::path& root) {
    using namespace quorvel::testing;
    const auto png = root / "fuzz_png_decoder";
    Write(png / "rgb8.png", EncodePng(9, 7, BusyRgba));
    Write(png / "rgba16.png", EncodePng(9, 7, BusyRgba, {.colourType = 6, .bitDepth = 16}));
    // Eleven by nine is large enough for all seven passes of PNG interlacing to hold pixels; a
    // picture under five pixels wide or high would leave some empty.
    Write(png / "interlaced.png", EncodePng(11, 9, BusyRgba, {.interlaced = true}));
    // The index stays at 0 or 1 to match the two palette entries, though 2 bits could hold up to
    // 3. One alpha value for two colours makes the first half transparent and leaves the second
    // opaque, as PNG treats a short alpha table.
    Write(png / "palette.png",
          EncodePng(9, 7, [](int x, int) { return Rgba{static_cast<std::uint16_t>(x % 2)}; },
                    {.colourType = 3,
                     .bitDepth = 2,
                     .palette = {0xFF0000, 0x00FF00},
                     .paletteAlpha = {128}}));
    Write(png / "profile.png", EncodePng(4, 4, BusyRgba, {.icc = WideGamutProfile()}));
    const auto jpeg = root / "fuzz_jpeg_decoder";
    Write(jpeg / "baseline.jpg", EncodeJpeg(24, 16, Busy));
    Write(jpeg / "progressive.jpg", EncodeJpeg(24, 16, Busy, {.progressive = true}));
    Write(jpeg / "grey-turned.jpg", EncodeJpeg(16, 8, Busy, {.grey = true, .exifOrientation = 6}));
    Write(jpeg / "profile.jpg", EncodeJpeg(8, 8, Busy, {.icc = WideGamutProfile()}));
    Write(jpeg / "eighth.jpg", EncodeJpeg(700, 440, Busy, {.quality = 30}));
    const auto index = [](int x, int y) { return static_cast<std::uint8_t>((x + y) % 4); };
    const auto gif = root / "fuzz_gif_decoder";
    Write(gif / "plain.gif", EncodeGif(9, 7, index));
    // Eleven rows put at least one row in each of GIF's four interlace passes: 0 and 8, then 4,
    // then 2, 6 and 10, then the odd rows.
    Write(gif / "interlaced.gif",
          EncodeGif(9, 11, index, {.left = 2, .top = 1, .interlaced = true, .transparent = 0}));
    Write(gif / "frames.gif", EncodeGif(5, 5, index, {.frames = 2}));
    const auto webp = root / "fuzz_webp_decoder";
    Write(webp / "lossless.webp", EncodeWebp(9, 7, BusyRgba));
    // Forty by thirty is well above the 8 by 5 box that the WebP fuzzer requests, which leaves
    // room for decoding scaled down.
    Write(webp / "lossy.webp", EncodeWebp(40, 30, BusyRgba, {.lossy = true}));
    Write(webp / "lossy-profile.webp",
          EncodeWebp(40, 30, BusyRgba, {.lossy = true, .icc = WideGamutProfile()}));
}

}  // namespace

// Inputs of the sampler fuzzer: a size (two 16-bit words, less one), sampling and framing bytes,
// a 32-bit colour seed, then runs of eight bytes: x, y (16 bits each), steps, length (16 bits),
// and a byte that makes one in sixteen a stray.
void WriteSamplerSeeds(const fs::path& folder) {
    struct Run {
        std::uint16_t x, y;
        std::uint8_t steps;  // (x step + 3) + 7 * (y step + 3); bit 7 blue first, bit 6 leave out
        std::uint16_t length;
    };
    // Packs a ten-byte header, low byte first, then eight bytes per run. Sizes are stored less
    // one, so a width of 640 becomes 639 = 0x027F, written as 7F 02. A width or height of 0 would
    // wrap to 65535.
    auto seed = [&](const char* name, std::uint16_t w, std::uint16_t h, std::uint8_t area,
                    std::uint8_t framing, std::uint32_t colours, const std::vector<Run>& runs) {
        std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(w - 1),
                                        static_cast<std::uint8_t>((w - 1) >> 8),
                                        static_cast<std::uint8_t>(h - 1),
                                        static_cast<std::uint8_t>((h - 1) >> 8),
                                        area,
                                        framing,
                                        static_cast<std::uint8_t>(colours),
                                        static_cast<std::uint8_t>(colours >> 8),
                                        static_cast<std::uint8_t>(colours >> 16),
                                        static_cast<std::uint8_t>(colours >> 24)};
        for (const Run& r : runs)
            bytes.insert(
                bytes.end(),
                {static_cast<std::uint8_t>(r.x), static_cast<std::uint8_t>(r.x >> 8),
                 static_cast<std::uint8_t>(r.y), static_cast<std::uint8_t>(r.y >> 8), r.steps,
                 static_cast<std::uint8_t>(r.length), static_cast<std::uint8_t>(r.length >> 8), 1});
        Write(folder / name, bytes);
    };
    // Steps are offset by 3 so that -3 to 3 becomes 0 to 6. kRight is 25 for (1, 0), kDown 31 for
    // (0, 1) and kUpLeft 16 for (-1, -1). The largest code is 6 + 7 * 6 = 48, which leaves bits 6
    // and 7 free for the flags.
    constexpr std::uint8_t kRight = 4 + 7 * 3;
    constexpr std::uint8_t kDown = 3 + 7 * 4;
    constexpr std::uint8_t kUpLeft = 2 + 7 * 2;
    seed("point-fit-rows", 640, 400, 0, 0, 0x12345678, {{0, 0, kRight, 640}, {0, 7, kRight, 99}});
    // The first run covers the whole of column 5. The second starts on the last row, 202, and
    // heads down for 50 pixels, so it leaves the picture after one.
    seed("area-fill-columns", 331, 203, 1, 1, 0x0BADF00D,
         {{5, 0, kDown, 203}, {6, 202, kDown | 0x80, 50}, {300, 100, 0x40 | kDown, 9}});
    // Starts in the bottom right corner and climbs 61 pixels to (36, 0), touching each row once.
    seed("area-stretch-diagonal", 97, 61, 1, 2, 0x00C0FFEE, {{96, 60, kUpLeft, 61}});
    seed("area-upscaled", 3, 2, 1, 0, 0x13, {});
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: quorvel_fuzz_seed_writer SEED-FOLDER\n";
        return 2;
    }
    const fs::path root = argv[1];
    for (const Seed& seed : BitmapSeeds()) {
        const std::vector<std::uint8_t> pixels =
            seed.rle.empty() ? quorvel::testing::PackRows(seed.form, Pattern(seed.form)) : seed.rle;
        const std::vector<std::uint8_t> file = quorvel::testing::MakeBmpFile(seed.form, pixels);
        // Loading the file back before storing it stops the tool at the first form the decoder
        // refuses, with its name and cause. Seeds written before that stay on disk.
        if (const quorvel::BitmapResult loaded = quorvel::LoadBmpImage(file); !loaded) {
            std::cerr << seed.name << ": " << quorvel::PictureCauseText(loaded.failure().picture)
                      << "\n";
            return 1;
        }
        Write(root / "fuzz_bmp_loader" / (seed.name + ".bmp"), file);
        Write(root / "fuzz_bmp_file" / (seed.name + ".bmp"), file);
        Write(root / "fuzz_clipboard_bmp" / (seed.name + ".bmp"), file);
        // A packed DIB is the same bytes without the file header. This is a view into file, so it
        // must not outlive the loop's body.
        const std::span<const std::uint8_t> packed =
            std::span(file).subspan(quorvel::kBitmapFileHeaderBytes);
        Write(root / "fuzz_packed_dib" / (seed.name + ".dib"), packed);
    }

    // Must come before the loop below, which walks folders made here; iterating over a missing
    // folder throws.
    WritePictureSeeds(root);
    WriteSamplerSeeds(root / "fuzz_picture_sampler");
    // The document's file load reads every picture format by its content.
    for (const char* decoder :
         {"fuzz_png_decoder", "fuzz_jpeg_decoder", "fuzz_gif_decoder", "fuzz_webp_decoder"})
        for (const auto& seed : fs::directory_iterator(root / decoder))
            fs::copy_file(seed.path(), root / "fuzz_bmp_file" / seed.path().filename(),
                          fs::copy_options::overwrite_existing);

    quorvel::VramImage vram{};
    // The cast wraps the product at 256, so i = 37 gives 259 - 256 = 3. As 7 is odd, any 256 bytes
    // in a row take all 256 values.
    for (std::size_t i = 0; i < vram.size(); ++i) vram[i] = static_cast<std::uint8_t>(i * 7);
    quorvel::CMemFile disk;
    quorvel::CArchive ar(disk, quorvel::CArchive::store);
    quorvel::WriteD88Image(ar, vram);
    Write(root / "fuzz_d88_reader" / "picture.d88", disk.Data());
    Write(root / "fuzz_d88_reader" / "header-only.d88",
          std::span(disk.Data()).first(quorvel::d88::kDiskHeaderBytes));
    Write(root / "fuzz_boot_run" / "picture.d88", disk.Data());
    return 0;
}
