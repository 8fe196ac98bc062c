/*
 * Builds JPEG, PNG, GIF and WebP files and ICC profiles in memory, from pixels that a callback
 * supplies. The JPEG, GIF and WebP encoders pass those pixels to libjpeg, giflib and libwebp,
 * while PNG is put together here chunk by chunk, with zlib for the compressed parts. The byte
 * helpers append to a growing vector, so the order of the calls is the order of the bytes in the
 * file. Profiles are made with Little CMS, serialised by SaveProfile, and can be given as the icc
 * bytes of a JPEG, PNG or WebP form. No state is kept between calls.
 */
#include "support/picture_encoders.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <gif_lib.h>
#include <lcms2.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/crc32.h"

namespace quorvel::testing {

namespace {

void Append32Be(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}
// Writes the low 16 bits of v and drops the rest, which lets Append32 pass either half.
void Append16(std::vector<std::uint8_t>& out, std::uint32_t v, bool bigEndian) {
    if (bigEndian) {
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        out.push_back(static_cast<std::uint8_t>(v));
    } else {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
}
// Chooses the order of the halves here and leaves the order within each half to Append16:
// 0x11223344 becomes 11 22 33 44 big-endian and 44 33 22 11 little-endian.
void Append32(std::vector<std::uint8_t>& out, std::uint32_t v, bool bigEndian) {
    Append16(out, bigEndian ? v >> 16 : v & 0xFFFF, bigEndian);
    Append16(out, bigEndian ? v & 0xFFFF : v >> 16, bigEndian);
}

// An EXIF payload of 44 bytes: the 6-byte prefix, an 8-byte TIFF header, the entry count, two
// entries of 12 bytes and a zero offset for "no further directory". Everything after the
// byte-order letters must follow the order they announce, hence bigEndian on every call.
std::vector<std::uint8_t> ExifBlock(int orientation, bool bigEndian) {
    std::vector<std::uint8_t> out{'E', 'x', 'i', 'f', 0, 0};
    out.push_back(bigEndian ? 'M' : 'I');
    out.push_back(bigEndian ? 'M' : 'I');
    Append16(out, 42, bigEndian);
    // Offsets count from the byte-order letters, not from the EXIF prefix, so the directory
    // straight after the 8-byte header is at 8.
    Append32(out, 8, bigEndian);
    Append16(out, 2, bigEndian);  // two entries: a resolution unit, then the orientation
    Append16(out, 0x0128, bigEndian);
    Append16(out, 3, bigEndian);
    Append32(out, 1, bigEndian);
    // A 16-bit value sits at the front of its four-byte field in either byte order, so it is
    // written as 16 bits and then padded. A single Append32 would put it in the wrong half when
    // big-endian.
    Append16(out, 2, bigEndian);
    Append16(out, 0, bigEndian);
    Append16(out, 0x0112, bigEndian);
    Append16(out, 3, bigEndian);
    Append32(out, 1, bigEndian);
    Append16(out, static_cast<std::uint32_t>(orientation), bigEndian);
    Append16(out, 0, bigEndian);
    Append32(out, 0, bigEndian);
    return out;
}

// The length counts the data alone, while the checksum covers type and data, so those two are
// joined first. type must hold at least four characters; data may be empty, as for IEND.
void PngChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& data) {
    Append32Be(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Append32Be(out, Crc32(body));
}

// The samples of one pixel at the form's depth, packed into a bit writer.
struct BitRow {
    std::vector<std::uint8_t> bytes;
    int bits = 0;
    // Appends the low depth bits of value, highest first, opening a zeroed byte whenever the last
    // one is full. At depth 2 the values 1, 3, 0, 2 give 01 11 00 10, or 0x72; at depth 16 the
    // high byte comes first, as PNG wants. Bits left over at the end of a row stay zero.
    void Put(std::uint32_t value, int depth) {
        for (int b = depth - 1; b >= 0; --b) {
            if (bits % 8 == 0) bytes.push_back(0);
            bytes.back() |= static_cast<std::uint8_t>(((value >> b) & 1) << (7 - bits % 8));
            ++bits;
        }
    }
};

// The signature and the IHDR chunk, which must come first in a PNG. The two zeros are the
// compression and filter methods, the only ones PNG defines. Size, depth and colour type go in
// unchecked, so a header can claim a picture far larger than its data.
std::vector<std::uint8_t> PngHeader(std::uint32_t width, std::uint32_t height, int depth,
                                    int colourType, bool interlaced) {
    std::vector<std::uint8_t> ihdr;
    Append32Be(ihdr, width);
    Append32Be(ihdr, height);
    ihdr.push_back(static_cast<std::uint8_t>(depth));
    ihdr.push_back(static_cast<std::uint8_t>(colourType));
    ihdr.push_back(0);
    ihdr.push_back(0);
    ihdr.push_back(interlaced ? 1 : 0);
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PngChunk(out, "IHDR", ihdr);
    return out;
}

// The write callback for giflib: UserData is the vector given to EGifOpen, which must outlive the
// GIF handle. Returning the full length reports success; giflib takes any other count as a failed
// write.
int WriteToVector(GifFileType* gif, const GifByteType* bytes, int length) {
    auto& out = *static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out.insert(out.end(), bytes, bytes + length);
    return length;
}

// Takes over the profile and closes it whether or not saving works, so callers must not use the
// handle afterwards. The first save, with no buffer, only asks for the size; the second fills the
// vector.
std::vector<std::uint8_t> SaveProfile(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    const bool sized = cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<std::uint8_t> out(size);
    const bool saved = sized && cmsSaveProfileToMem(profile, out.data(), &size);
    cmsCloseProfile(profile);
    if (!saved) throw std::runtime_error("profile");
    return out;
}

// One curve serves all three channels and is therefore freed once; the profile holds its own
// copies by then.
std::vector<std::uint8_t> RgbProfile(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries,
                                     double gamma) {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return SaveProfile(profile);
}

// Each scan's segment, from its SOS marker to the marker after its entropy-coded data.
std::vector<std::pair<std::size_t, std::size_t>> ScanSegments(const std::vector<std::uint8_t>& j) {
    std::vector<std::pair<std::size_t, std::size_t>> scans;
    // Skips the two-byte start-of-image marker, which has no length field.
    std::size_t at = 2;
    while (at + 4 <= j.size() && j[at] == 0xFF && j[at + 1] != 0xD9) {
        const std::size_t start = at;
        const bool scan = j[at + 1] == 0xDA;
        // The stored length includes its own two bytes but not the marker's two, hence the extra
        // 2. For a scan this lands on the first entropy-coded byte, and the loop below goes on to
        // the next real marker: FF 00 and FF D3 are passed over, FF C4 or FF D9 stops it.
        at += 2 + (std::size_t{j[at + 2]} << 8 | j[at + 3]);
        // Entropy-coded data ends at a marker other than a stuffed zero or a restart.
        while (scan && at + 1 < j.size() &&
               !(j[at] == 0xFF && j[at + 1] != 0 && (j[at + 1] < 0xD0 || j[at + 1] > 0xD7)))
            ++at;
        if (scan) scans.emplace_back(start, at);
    }
    return scans;
}

}  // namespace

// compress takes the buffer's capacity in size and leaves the true length there, so the vector
// starts at zlib's upper bound and is cut down afterwards.
std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> out(size);
    if (compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size())) != Z_OK)
        throw std::runtime_error("deflate");
    out.resize(size);
    return out;
}

// libjpeg's standard error handler ends the process on a fatal error, so there is no failure
// result to look for. The calls follow the order libjpeg needs: input form, defaults, overrides,
// start, markers, rows, finish.
std::vector<std::uint8_t> EncodeJpeg(int width, int height, const Colour& colour,
                                     const JpegForm& form) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    // grey wins when both grey and cmyk are set, here and in the colour space below, so the two
    // always agree.
    const int components = form.grey ? 1 : form.cmyk ? 4 : 3;
    info.input_components = components;
    info.in_color_space = form.grey ? JCS_GRAYSCALE : form.cmyk ? JCS_CMYK : JCS_RGB;
    // Reads in_color_space to choose the file's components and sampling, so it must come after
    // that is set and before any override below, which it would undo.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, form.quality, TRUE);
    // Luma is sampled 2x2 by default against 1x1 for chroma; bringing it down to 1x1 makes all
    // components the same size.
    if (form.fullChroma && !form.grey)
        info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    if (form.progressive) jpeg_simple_progression(&info);
    // libjpeg keeps only a pointer to this script, so the vector is declared outside the block to
    // live until compression ends.
    std::vector<jpeg_scan_info> scans;
    if (form.acScans > 0) {
        // One DC scan for all components together, then one scan of coefficients 1 to 63 for each,
        // since a progressive AC scan may hold only one component. An RGB picture gets 1 + 3 = 4
        // scans. This replaces any script that progressive set up.
        jpeg_scan_info dc{components, {}, 0, 0, 0, 0};
        for (int k = 0; k < components; ++k) dc.component_index[k] = k;
        scans.push_back(dc);
        for (int k = 0; k < components; ++k) scans.push_back({1, {k}, 1, DCTSIZE2 - 1, 0, 0});
        info.scan_info = scans.data();
        info.num_scans = static_cast<int>(scans.size());
    }
    jpeg_start_compress(&info, TRUE);
    // Extra markers are accepted only between the start of compression and the first row.
    if (form.exifOrientation) {
        const auto exif = ExifBlock(form.exifOrientation, form.bigEndianExif);
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
    }
    if (!form.icc.empty())
        jpeg_write_icc_profile(&info, form.icc.data(), static_cast<unsigned>(form.icc.size()));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * components);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < width; ++x) {
            // Channels are taken from the low byte up: red, green, blue, or C, M, Y, K with K in
            // bits 24-31. Grey uses the low byte alone.
            const std::uint32_t c = colour(x, y);
            for (int k = 0; k < components; ++k)
                row[static_cast<std::size_t>(x) * components + k] =
                    static_cast<std::uint8_t>(c >> (8 * k));
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Finishing flushes the last bytes and sets the final buffer and size, so neither is read
    // earlier. The buffer comes from malloc and belongs to the caller, so destroying the
    // compressor does not free it.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    // Repeats the last component's AC scan just before the end marker. libjpeg has written it
    // once, so acScans of 3 inserts two more. The scan is copied out first because inserting moves
    // the bytes of out.
    if (form.acScans > 1) {
        const auto [start, end] = ScanSegments(out).back();
        const std::vector<std::uint8_t> scan(out.begin() + static_cast<std::ptrdiff_t>(start),
                                             out.begin() + static_cast<std::ptrdiff_t>(end));
        for (int k = 1; k < form.acScans; ++k)
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(end), scan.begin(), scan.end());
    }
    return out;
}

std::vector<std::uint8_t> EncodePng(int width, int height,
                                    const std::function<Rgba(int x, int y)>& pixel,
                                    const PngForm& form) {
    // Adam7's first column and row for each pass, then the steps across and down.
    constexpr std::array<int, 7> xs{0, 4, 0, 2, 0, 1, 0}, ys{0, 0, 4, 0, 2, 0, 1};
    constexpr std::array<int, 7> dx{8, 8, 4, 4, 2, 2, 1}, dy{8, 8, 8, 4, 4, 2, 2};
    const int passes = form.interlaced ? 7 : 1;
    std::vector<std::uint8_t> raw;
    for (int p = 0; p < passes; ++p) {
        const int x0 = form.interlaced ? xs[p] : 0, y0 = form.interlaced ? ys[p] : 0;
        const int sx = form.interlaced ? dx[p] : 1, sy = form.interlaced ? dy[p] : 1;
        // A pass with no columns must add nothing, not even filter bytes; one with no rows ends by
        // itself in the loop below. A 3x3 picture skips the second pass here and the third there,
        // and the other five give 1 + 1 + 2 + 2 + 3 = 9 pixels.
        if (x0 >= width) continue;
        for (int y = y0; y < height; y += sy) {
            // A fresh writer for each row, because PNG rows start on a byte boundary at any depth.
            BitRow row;
            for (int x = x0; x < width; x += sx) {
                const Rgba c = pixel(x, y);
                switch (form.colourType) {
                    case 0:
                    case 3: row.Put(c.red, form.bitDepth); break;
                    case 2:
                        for (auto v : {c.red, c.green, c.blue}) row.Put(v, form.bitDepth);
                        break;
                    case 4:
                        for (auto v : {c.red, c.alpha}) row.Put(v, form.bitDepth);
                        break;
                    default:
                        for (auto v : {c.red, c.green, c.blue, c.alpha}) row.Put(v, form.bitDepth);
                        break;
                }
            }
            // Each row is led by its filter type; 0 means the samples are stored unfiltered.
            raw.push_back(0);
            raw.insert(raw.end(), row.bytes.begin(), row.bytes.end());
        }
    }
    std::vector<std::uint8_t> out =
        PngHeader(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                  form.bitDepth, form.colourType, form.interlaced);
    // Chunk order matters from here on: colour space chunks go before PLTE, tRNS after PLTE, and
    // all of them before IDAT.
    if (form.srgbChunk) PngChunk(out, "sRGB", {0});
    if (!form.icc.empty()) {
        // A profile name, its terminating zero, then the compression method, 0 for deflate; the
        // packed profile follows.
        std::vector<std::uint8_t> iccp{'w', 'i', 'd', 'e', 0, 0};
        const auto packed = Deflate(form.icc);
        iccp.insert(iccp.end(), packed.begin(), packed.end());
        PngChunk(out, "iCCP", iccp);
    }
    for (const auto& [type, data] : form.chunks) PngChunk(out, type.c_str(), data);
    if (!form.palette.empty()) {
        std::vector<std::uint8_t> plte;
        for (std::uint32_t c : form.palette)
            for (int shift : {16, 8, 0}) plte.push_back(static_cast<std::uint8_t>(c >> shift));
        PngChunk(out, "PLTE", plte);
    }
    if (!form.paletteAlpha.empty()) PngChunk(out, "tRNS", form.paletteAlpha);
    PngChunk(out, "IDAT", Deflate(raw));
    PngChunk(out, "IEND", {});
    return out;
}

// The IDAT chunk inflates to a single zero byte whatever size is claimed, so a huge width and
// height cost no memory here. Depth is 8 and the colour type is RGB.
std::vector<std::uint8_t> PngHeaderOnly(std::uint32_t width, std::uint32_t height,
                                        bool interlaced) {
    auto out = PngHeader(width, height, 8, 2, interlaced);
    PngChunk(out, "IDAT", Deflate({0}));
    PngChunk(out, "IEND", {});
    return out;
}

// The palette must have a power-of-two size from 2 to 256, as giflib makes no colour map for other
// counts. Rows reach the vector through WriteToVector as they are compressed.
std::vector<std::uint8_t> EncodeGif(int width, int height,
                                    const std::function<std::uint8_t(int x, int y)>& index,
                                    const GifForm& form) {
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(form.palette.size()), nullptr);
    for (std::size_t i = 0; i < form.palette.size(); ++i)
        map->Colors[i] = {static_cast<GifByteType>(form.palette[i] >> 16),
                          static_cast<GifByteType>(form.palette[i] >> 8),
                          static_cast<GifByteType>(form.palette[i])};
    // Without a given size the screen just holds the frame at its offset: left 3 and width 10 make
    // it 13 wide.
    const int screenW = form.screenWidth ? form.screenWidth : form.left + width;
    const int screenH = form.screenHeight ? form.screenHeight : form.top + height;
    // Must precede the screen descriptor, which writes the version; the transparency extension
    // belongs to GIF89a.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, screenW, screenH, 8, 0, map);
    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    for (int frame = 0; frame < form.frames; ++frame) {
        // A graphics control block applies only to the next image, so it is repeated for each
        // frame. Index 0 may be the transparent one, which is why -1 stands for none.
        if (form.transparent >= 0) {
            GraphicsControlBlock control{};
            control.TransparentColor = form.transparent;
            GifByteType block[4];
            EGifGCBToExtension(&control, block);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
        }
        EGifPutImageDesc(gif, form.left, form.top, width, height, form.interlaced, nullptr);
        std::vector<int> order;
        if (form.interlaced) {
            // giflib stores lines in the order given, so the four interlace passes are laid out
            // here. Ten rows go out as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
            for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int y = start; y < height; y += step) order.push_back(y);
        } else {
            for (int y = 0; y < height; ++y) order.push_back(y);
        }
        for (int y : order) {
            for (int x = 0; x < width; ++x)
                line[static_cast<std::size_t>(x)] = frame == 0 ? index(x, y) : 1;
            EGifPutLine(gif, line.data(), width);
        }
    }
    // Closing writes the trailer through the callback, so out is complete only after this. giflib
    // copied the map, so ours is freed separately.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

std::vector<std::uint8_t> EncodeWebp(int width, int height,
                                     const std::function<Rgba(int x, int y)>& pixel,
                                     const WebpForm& form) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba c = pixel(x, y);
            // Samples are cut to their low 8 bits; the default alpha of 0xFFFF thus becomes 255
            // and stays opaque.
            for (auto v : {c.red, c.green, c.blue, c.alpha})
                rgba.push_back(static_cast<std::uint8_t>(v));
        }
    std::uint8_t* encoded = nullptr;
    const std::size_t size =
        form.lossy ? WebPEncodeRGBA(rgba.data(), width, height, width * 4,
                                    static_cast<float>(form.quality), &encoded)
                   : WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &encoded);
    std::vector<std::uint8_t> out(encoded, encoded + size);
    WebPFree(encoded);
    // A profile needs WebP's extended container, so the finished file is taken apart and
    // reassembled by the muxer; without one the encoder's output is returned as it is.
    if (form.icc.empty()) return out;
    WebPMux* mux = WebPMuxNew();
    const WebPData image{out.data(), out.size()}, profile{form.icc.data(), form.icc.size()};
    // The 1 asks the muxer to copy the bytes, so it does not depend on out, which is overwritten
    // below.
    WebPMuxSetImage(mux, &image, 1);
    WebPMuxSetChunk(mux, "ICCP", &profile, 1);
    WebPData assembled{};
    WebPMuxAssemble(mux, &assembled);
    out.assign(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    return out;
}

std::vector<std::uint8_t> WideGamutProfile() {
    const cmsCIExyY white{0.3457, 0.3585, 1.0};
    const cmsCIExyYTRIPLE primaries{
        {0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};
    return RgbProfile(white, primaries, 2.2);
}

std::vector<std::uint8_t> SrgbPrimariesProfile(double gamma) {
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    return RgbProfile(white, primaries, gamma);
}

std::vector<std::uint8_t> SrgbProfile() { return SaveProfile(cmsCreate_sRGBProfile()); }

// Fills an empty profile by hand with a single table from ink to Lab. There is no table for the
// way back, so it can describe a CMYK picture but not be converted to.
std::vector<std::uint8_t> CmykProfile() {
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    // Set before the tag is written, because the version decides which form of table Little CMS
    // stores.
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsPipeline* toLab = cmsPipelineAlloc(nullptr, 4, 3);
    // Two grid points for each of four inks make 16 nodes, at no ink and full ink; values between
    // are interpolated.
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, 2, 4, 3, nullptr);
    const auto sample = [](const cmsUInt16Number in[], cmsUInt16Number out[], void*) -> int {
        const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0,
                     k = in[3] / 65535.0;
        // No ink gives L 100, a 0, b 0; full cyan gives L 0, a -50, b 0. Half cyan alone falls
        // midway between them, at L 50, a -25.
        const cmsCIELab lab{100 * (1 - c) * (1 - k), 50 * (m - c), 50 * (y - m)};
        cmsFloat2LabEncoded(out, &lab);
        // Zero would stop the sampling early.
        return 1;
    };
    cmsStageSampleCLut16bit(table, sample, nullptr, 0);
    // The tag's form wants curves either side of the table; these leave the values as they are.
    cmsPipelineInsertStage(toLab, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    // From its insertion on, each stage belongs to the pipeline and is freed with it.
    cmsPipelineInsertStage(toLab, cmsAT_END, table);
    cmsPipelineInsertStage(toLab, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    // The profile keeps its own copy of the pipeline, so this one can be freed before saving.
    cmsWriteTag(profile, cmsSigAToB0Tag, toLab);
    cmsPipelineFree(toLab);
    return SaveProfile(profile);
}

}  // namespace quorvel::testing
