/*
 * Turns the header bytes of a device-independent bitmap into a checked DibFormat, and allocates
 * zeroed memory for pixels. ParseDibInfo clears the result and runs four steps in a fixed order:
 * header fields, format checks, colour masks, colour table. Each later step relies on fields that
 * the earlier ones have set and checked, and the first cause other than none ends the parse with
 * the result only partly filled. AllocDibPixels stands apart from the parse and shares no state
 * with it.
 */
#include "platform/dib_format.h"

#include "platform/pixel_limit.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace quorvel {

namespace {

// Compressions an OS/2 2.x header gives other meanings to (Huffman 1D, RLE24); not read.
inline constexpr std::uint32_t kOs2Huffman = 3, kOs2Rle24 = 4;

// Red, green and blue in that order; the 16-bit default is five bits each, with the top bit
// unused.
inline constexpr std::array<std::uint32_t, 3> kDefault16Masks{0x7C00, 0x03E0, 0x001F};
inline constexpr std::array<std::uint32_t, 3> kDefault32Masks{0xFF0000, 0x00FF00, 0x0000FF};

// Sizes 40, 52 and 56 fall in the OS/2 range but belong to Windows headers. The difference matters
// in CheckFormat, where compression 3 means bit fields in one family and Huffman coding in the
// other.
bool IsOs2Size(std::uint32_t size) {
    return size >= kOs2MinHeaderBytes && size <= kOs2MaxHeaderBytes &&
           size != kBitmapInfoHeaderBytes && size != kBitmapV2HeaderBytes &&
           size != kBitmapV3HeaderBytes;
}

bool IsKnownBitCount(int bits) {
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 ||
           bits == 32;
}

// Each mask a single run of bits inside the pixel, none sharing a bit with another.
bool CheckMasks(DibFormat& f) {
    std::uint64_t seen = 0;
    // Worked out in 64 bits because shifting a 32-bit 1 by 32 places would be undefined.
    const std::uint64_t pixelBits = (std::uint64_t{1} << f.bitCount) - 1;
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t m = f.masks[static_cast<std::size_t>(i)];
        if (m == 0 || (m & ~pixelBits) != 0 || (m & seen) != 0) return false;
        const int shift = std::countr_zero(m);
        const int width = std::popcount(m);
        // Shifted down, an unbroken run equals 2^width - 1: 07E0h gives 3Fh with width 6. A mask
        // with a gap such as 0500h gives 5 where 3 is needed, and is refused.
        if ((static_cast<std::uint64_t>(m) >> shift) != (std::uint64_t{1} << width) - 1)
            return false;
        f.maskShift[static_cast<std::size_t>(i)] = shift;
        f.maskWidth[static_cast<std::size_t>(i)] = width;
        seen |= m;
    }
    return true;
}

// Asks for large pages over the whole pages inside the block; a hint the system may ignore.
void AdviseLargePages([[maybe_unused]] std::uint8_t* block, [[maybe_unused]] std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    // The start is rounded up and the end down, so neighbouring memory is left out. A block at
    // 4112 of 10000 bytes gives 8192 to 12288; a small block may hold no whole page and is
    // skipped.
    const std::uintptr_t page = 4096;
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(page - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

}  // namespace

// Bytes in one row, padded to a multiple of four: 5 pixels of 24 bits are 120 bits, (120 + 31) /
// 32 = 4 words, 16 bytes. The width must not be negative, as it is cast to unsigned.
std::uint64_t DibStride(std::int64_t width, int bitCount) {
    return (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitCount) + 31) / 32 * 4;
}

namespace {

// Step 1: the header's size and fields, widened into the 40-byte form.
PictureCause ReadHeader(std::span<const std::uint8_t> info, DibFormat& f, std::int64_t& width,
                        std::int64_t& height) {
    if (info.size() < sizeof(std::uint32_t)) return PictureCause::truncatedHeader;
    const std::uint32_t size = LoadLe32(info.data());
    const bool core = size == kBitmapCoreHeaderBytes;
    const bool windows = size == kBitmapInfoHeaderBytes || size == kBitmapV2HeaderBytes ||
                         size == kBitmapV3HeaderBytes || size == kBitmapV4HeaderBytes ||
                         size == kBitmapV5HeaderBytes;
    if (!core && !IsOs2Size(size) && !windows) return PictureCause::unsupportedHeader;
    // The whole announced header must be there; the loads below rely on it.
    if (info.size() < size) return PictureCause::truncatedHeader;

    BitmapInfoHeader& h = f.header;
    if (core) {
        // Core dimensions are unsigned 16-bit values, so such a bitmap is never top-down.
        width = LoadLe16(info.data() + kBcWidthOffset);
        height = LoadLe16(info.data() + kBcHeightOffset);
        h.biPlanes = LoadLe16(info.data() + kBcPlanesOffset);
        h.biBitCount = LoadLe16(info.data() + kBcBitCountOffset);
        h.biCompression = kBiRgb;
    } else {
        // An OS/2 header may stop after 16 bytes. The fields it lacks read as 0, which means no
        // compression and a full colour table.
        std::array<std::uint8_t, kBitmapInfoHeaderBytes> widened{};
        std::copy_n(info.begin(), std::min<std::size_t>(size, widened.size()), widened.begin());
        h = ReadBitmapInfoHeader(widened);
        width = h.biWidth;
        height = h.biHeight;
    }
    // From here the header claims the 40-byte form, while headerBytes keeps the stored size that
    // the mask and table offsets need.
    h.biSize = static_cast<std::uint32_t>(kBitmapInfoHeaderBytes);
    h.biWidth = static_cast<std::int32_t>(width);
    h.biHeight = static_cast<std::int32_t>(height);
    f.headerBytes = size;
    f.coreHeader = core;
    return PictureCause::none;
}

// Step 2: planes, compression, depth and dimensions, and the layout they give.
PictureCause CheckFormat(DibFormat& f, std::int64_t width, std::int64_t height) {
    BitmapInfoHeader& h = f.header;
    if (h.biPlanes != 1) return PictureCause::unsupportedHeader;
    const std::uint32_t compression = h.biCompression;
    // Has to come before the tests below, which would take the OS/2 values 3 and 4 for bit fields
    // and JPEG.
    if (IsOs2Size(f.headerBytes) && (compression == kOs2Huffman || compression == kOs2Rle24))
        return PictureCause::unsupportedCompression;
    if (compression == kBiJpeg || compression == kBiPng) return PictureCause::embeddedImage;
    if (compression > kBiAlphaBitfields) return PictureCause::unsupportedCompression;
    f.bitCount = h.biBitCount;
    if (!IsKnownBitCount(f.bitCount)) return PictureCause::unsupportedBitCount;
    const bool fields = compression == kBiBitfields || compression == kBiAlphaBitfields;
    if ((compression == kBiRle8 && f.bitCount != 8) ||
        (compression == kBiRle4 && f.bitCount != 4) ||
        (fields && f.bitCount != 16 && f.bitCount != 32))
        return PictureCause::unsupportedCompression;

    // The lowest 32-bit height is refused because its row count, 2147483648, does not fit a signed
    // 32-bit field.
    if (width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min())
        return PictureCause::badDimensions;
    f.topDown = height < 0;
    const std::int64_t rows = f.topDown ? -height : height;
    // Run-length data is defined for bottom-up bitmaps only.
    if (f.topDown && (compression == kBiRle8 || compression == kBiRle4))
        return PictureCause::badDimensions;
    if (width > kMaxDibDimension || rows > kMaxDibDimension) return PictureCause::tooLarge;
    // The size limits come before the stride and the total, so those are worked out from bounded
    // numbers only.
    if (const PictureCause e = CheckPicturePixels(width, rows); e != PictureCause::none) return e;
    f.width = static_cast<std::int32_t>(width);
    f.rows = static_cast<std::int32_t>(rows);
    f.stride = DibStride(width, f.bitCount);
    f.pixelBytes = f.stride * static_cast<std::uint64_t>(rows);
    // Both bit-field forms become one value here, so later code has a single case to test.
    f.compression = fields ? kBiBitfields : compression;
    h.biCompression = f.compression;
    switch (f.bitCount) {
        case 16: f.kind = DibPixelKind::masked16; break;
        case 24: f.kind = DibPixelKind::rgb24; break;
        case 32: f.kind = DibPixelKind::masked32; break;
        default: f.kind = DibPixelKind::indexed; break;
    }
    return PictureCause::none;
}

// Step 3: the masks in effect, stored or default, and where the colour table starts. Masks
// follow a 40-byte header; longer headers hold them at the same place inside.
PictureCause ReadMasks(std::span<const std::uint8_t> info, bool alphaFields, DibFormat& f) {
    std::uint64_t masksAfter = 0;
    if (f.compression == kBiBitfields) {
        // Only a 40-byte header has its masks behind it, 12 or 16 bytes that push the colour table
        // back. In a longer header they are already counted in headerBytes.
        if (f.headerBytes == kBitmapInfoHeaderBytes)
            masksAfter = alphaFields ? kRgbaMaskBytes : kRgbMaskBytes;
        if (info.size() < kBitmapInfoHeaderBytes + kRgbMaskBytes)
            return PictureCause::truncatedHeader;
        for (std::size_t i = 0; i < 3; ++i)
            f.masks[i] = LoadLe32(info.data() + kBitmapInfoHeaderBytes + i * kMaskBytes);
        // The alpha mask is not read, but its four bytes must be present: a 40-byte header with
        // alpha fields needs 56 bytes.
        if (info.size() < f.headerBytes + masksAfter) return PictureCause::truncatedHeader;
    } else if (f.bitCount == 16) {
        f.masks = kDefault16Masks;
    } else if (f.bitCount == 32) {
        f.masks = kDefault32Masks;
    }
    // Default masks go through CheckMasks too, since it also fills in the shifts and widths.
    if ((f.kind == DibPixelKind::masked16 || f.kind == DibPixelKind::masked32) && !CheckMasks(f))
        return PictureCause::badMasks;
    f.tableOffset = f.headerBytes + masksAfter;
    return PictureCause::none;
}

// Step 4: the colour table of an indexed depth, entries past tableLimit black when allowed.
PictureCause ReadPalette(std::span<const std::uint8_t> info, std::uint64_t tableLimit,
                         bool allowShortTable, DibFormat& f) {
    const std::uint64_t entryBytes = f.coreHeader ? kRgbTripleBytes : kRgbQuadBytes;
    // A core header has no count of colours used; 0 stands for a full table.
    std::uint64_t entries = f.coreHeader ? 0 : f.header.biClrUsed;
    if (f.kind == DibPixelKind::indexed) {
        const std::uint64_t full = std::uint64_t{1} << f.bitCount;
        if (entries == 0) entries = full;
        // More entries than the depth can address are refused, which also keeps the index into
        // palette below 256.
        if (entries > full) return PictureCause::badColorTable;
        f.paletteEntries = static_cast<std::uint32_t>(entries);
        // tableLimit counts from the start of info, like tableOffset. With a limit of 100 and a
        // table at 40, (100 - 40) / 4 = 15 entries are present, one short for a 4-bit bitmap. The
        // comparison keeps the unsigned subtraction from wrapping.
        const std::uint64_t available = std::min<std::uint64_t>(info.size(), tableLimit);
        const std::uint64_t present =
            available > f.tableOffset ? (available - f.tableOffset) / entryBytes : 0;
        if (present < entries && !allowShortTable) return PictureCause::badColorTable;
        const std::uint64_t read = std::min(present, entries);
        for (std::uint64_t i = 0; i < read; ++i) {
            const std::uint8_t* e = info.data() + f.tableOffset + i * entryBytes;
            // Stored blue, green, red, the entry becomes 0x00BBGGRR: bytes 10h, 20h, 30h give
            // 00102030h.
            f.palette[i] = static_cast<std::uint32_t>(e[2]) |
                           (static_cast<std::uint32_t>(e[1]) << 8) |
                           (static_cast<std::uint32_t>(e[0]) << 16);
        }
    }
    // Counts the announced entries, even those missing from a short table. Bitmaps of 16 bits and
    // more may announce a table too; it is measured here but not read.
    f.tableBytes = entries * entryBytes;
    return PictureCause::none;
}

}  // namespace

PictureCause ParseDibInfo(std::span<const std::uint8_t> info, std::uint64_t tableLimit,
                          bool allowShortTable, DibFormat& f) {
    f = DibFormat{};
    std::int64_t width = 0, height = 0;
    if (PictureCause e = ReadHeader(info, f, width, height); e != PictureCause::none) return e;
    // Must be noted now, because CheckFormat overwrites biCompression with the plain bit-field
    // value.
    const bool alphaFields = f.header.biCompression == kBiAlphaBitfields;
    if (PictureCause e = CheckFormat(f, width, height); e != PictureCause::none) return e;
    if (PictureCause e = ReadMasks(info, alphaFields, f); e != PictureCause::none) return e;
    return ReadPalette(info, tableLimit, allowShortTable, f);
}

std::shared_ptr<std::uint8_t> AllocDibPixels(std::uint64_t bytes, DibFill fill) {
    // Zero bytes also give null, so callers see one failure value whatever calloc does with an
    // empty request.
    if (bytes == 0 || bytes > kMaxDibHeapBytes) return nullptr;
    auto* memory = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(bytes), 1));
    if (memory == nullptr) return nullptr;
    if (fill == DibFill::whole) AdviseLargePages(memory, static_cast<std::size_t>(bytes));
    // On failure the shared pointer frees the memory itself.
    try {
        // The memory comes from calloc, so the deleter has to be free; the default delete would
        // not match.
        return std::shared_ptr<std::uint8_t>(memory, [](std::uint8_t* p) { std::free(p); });
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace quorvel
