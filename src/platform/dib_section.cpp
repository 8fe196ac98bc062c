/*
 * Holds an uncompressed bitmap as a checked DibFormat plus a span of stored rows, and turns those
 * rows into colours. Create parses a header, allocates zeroed memory and hands both to Adopt,
 * while AdoptRows builds a section with only some rows and records where each lies. The pixel
 * readers find a row through RowStart and, but for a shortcut for 24-bit rows, decode it through
 * DibRowPixel. Pixel memory is neither copied nor freed here: a shared owner keeps it alive as
 * long as the section.
 */
#include "platform/dib_section.h"

#include <new>
#include <utility>

namespace quorvel {

namespace {

// A field of width bits, shifted down, widened to 8 bits by repeating its bits; wider fields keep
// their top 8 bits. Full scale stays full scale.
inline std::uint32_t ExpandField(std::uint32_t value, int shift, int width) {
    // The field is moved to the top of 32 bits, then copied below itself until 8 bits are filled.
    // Five bits holding 22 give 0xB0000000, then 0xB5800000, so 0xB5 (181). The width must be 1 to
    // 32: the loop doubles it, and 64-bit arithmetic keeps the mask right at 32.
    const std::uint64_t field =
        (static_cast<std::uint64_t>(value) >> shift) & ((std::uint64_t{1} << width) - 1);
    auto top = static_cast<std::uint32_t>(field << (32 - width));
    for (int filled = width; filled < 8; filled *= 2) top |= top >> filled;
    return top >> 24;
}

}  // namespace

DibSection::DibSection(const DibFormat& format, std::span<std::uint8_t> bits,
                       std::shared_ptr<void> owner)
    : m_format(format), m_bits(bits), m_owner(std::move(owner)) {}

DibSection::~DibSection() = default;

std::unique_ptr<DibSection> DibSection::Adopt(const DibFormat& format, std::span<std::uint8_t> bits,
                                              std::shared_ptr<void> owner) {
    // RowStart checks no bounds, so the size must match exactly here. Null stands for a mismatch
    // as well as for a failed allocation.
    if (bits.size() != format.pixelBytes) return nullptr;
    return std::unique_ptr<DibSection>(new (std::nothrow)
                                           DibSection(format, bits, std::move(owner)));
}

std::unique_ptr<DibSection> DibSection::AdoptRows(const DibFormat& format,
                                                  std::span<std::uint8_t> bits,
                                                  const std::vector<bool>& held,
                                                  std::shared_ptr<void> owner) {
    if (held.size() != static_cast<std::size_t>(format.rows)) return nullptr;
    std::vector<std::uint64_t> offsets;
    try {
        offsets.assign(held.size(), kRowNotHeld);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    std::uint64_t next = 0;
    // Held rows are packed without gaps: with a stride of 8 and held = {true, false, true}, the
    // offsets become 0, kRowNotHeld and 8, and bits must be 16 bytes.
    for (std::size_t row = 0; row < held.size(); ++row)
        if (held[row]) {
            offsets[row] = next;
            next += format.stride;
        }
    if (bits.size() != next) return nullptr;
    std::unique_ptr<DibSection> section(new (std::nothrow)
                                            DibSection(format, bits, std::move(owner)));
    // An empty m_rowOffsets tells RowStart to compute a row's place from the stride, so only this
    // path fills it.
    if (section) section->m_rowOffsets = std::move(offsets);
    return section;
}

BitmapResult DibSection::Create(std::span<const std::uint8_t> bitmapInfo) {
    auto fail = [](PictureCause e) { return PictureFailure({}, e); };
    DibFormat format;
    if (PictureCause e = ParseDibInfo(bitmapInfo, bitmapInfo.size(), false, format);
        e != PictureCause::none)
        return fail(e);
    // Run-length rows have no fixed stride, which the pixel readers rely on.
    if (format.compression != kBiRgb && format.compression != kBiBitfields)
        return fail(PictureCause::unsupportedCompression);
    if (format.pixelBytes > kMaxDibHeapBytes) return fail(PictureCause::tooLarge);
    const auto bytes = static_cast<std::size_t>(format.pixelBytes);
    std::shared_ptr<std::uint8_t> pixels = AllocDibPixels(format.pixelBytes);
    if (!pixels) return fail(PictureCause::outOfMemory);
    // The pointer is copied into the owner, not moved, because get() in the same call may be
    // evaluated after it.
    auto section = Adopt(format, {pixels.get(), bytes}, pixels);
    // The size was taken from the format, so null can only mean that the section itself could not
    // be allocated.
    if (!section) return fail(PictureCause::outOfMemory);
    return section;
}

BitmapDescription DibSection::Describe() const {
    BitmapDescription d{};
    d.bmType = 0;
    d.bmWidth = m_format.width;
    d.bmHeight = m_format.rows;
    d.bmWidthBytes = static_cast<std::int32_t>(m_format.stride);
    d.bmPlanes = 1;
    d.bmBitsPixel = static_cast<std::uint16_t>(m_format.bitCount);
    d.bmBits = const_cast<std::uint8_t*>(m_bits.data());
    return d;
}

DibSectionDescription DibSection::DescribeSection() const {
    DibSectionDescription d{};
    d.dsBm = Describe();
    d.dsBmih = m_format.header;
    d.dsBmih.biSizeImage = static_cast<std::uint32_t>(m_format.pixelBytes);
    if (m_format.kind != DibPixelKind::indexed && m_format.kind != DibPixelKind::rgb24)
        d.dsBitfields = m_format.masks;
    return d;
}

const std::uint8_t* DibSection::RowStart(int y) const {
    // A bottom-up bitmap stores its last row first: with 3 rows, y = 0 is stored row 2. The caller
    // must keep y within the bitmap.
    const auto row = static_cast<std::size_t>(m_format.topDown ? y : m_format.rows - 1 - y);
    std::uint64_t offset = row * m_format.stride;
    if (!m_rowOffsets.empty() && (offset = m_rowOffsets[row]) == kRowNotHeld) return nullptr;
    return m_bits.data() + offset;
}

std::uint32_t DibSection::GetPixel(int x, int y) const {
    // Outside the bitmap gives kInvalidPixel, while a row inside it that is not held gives 0, the
    // same as black.
    if (x < 0 || y < 0 || x >= m_format.width || y >= m_format.rows) return kInvalidPixel;
    const std::uint8_t* line = RowStart(y);
    return line ? DibRowPixel(m_format, line, static_cast<std::size_t>(x)) : 0;
}

void DibSection::GetPixelRowRgb(int x, int y, int count, std::span<std::uint8_t> rgb) const {
    const std::uint8_t* line = RowStart(y);
    const auto ux = static_cast<std::size_t>(x);
    std::uint8_t* out = rgb.data();
    if (line && m_format.kind == DibPixelKind::rgb24) {
        // The common photograph's form: blue, green, red turned round.
        const std::uint8_t* in = line + 3 * ux;
        for (int i = 0; i < count; ++i, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        return;
    }
    // DibRowPixel puts red in the lowest byte, so writing from the low byte up gives red, green,
    // blue. A row not held comes out as zeros, 24-bit ones included, since they skip the shortcut
    // above.
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i, out += 3) {
        const std::uint32_t v = line ? DibRowPixel(m_format, line, ux + i) : 0;
        out[0] = static_cast<std::uint8_t>(v);
        out[1] = static_cast<std::uint8_t>(v >> 8);
        out[2] = static_cast<std::uint8_t>(v >> 16);
    }
}

void DibSection::GetPixelsRgb(int y, std::span<const std::int32_t> columns,
                              std::span<std::uint8_t> rgb) const {
    const std::uint8_t* line = RowStart(y);
    std::uint8_t* out = rgb.data();
    for (const std::int32_t x : columns) {
        const std::uint32_t v = line ? DibRowPixel(m_format, line, static_cast<std::size_t>(x)) : 0;
        *out++ = static_cast<std::uint8_t>(v);
        *out++ = static_cast<std::uint8_t>(v >> 8);
        *out++ = static_cast<std::uint8_t>(v >> 16);
    }
}

std::uint32_t DibRowPixel(const DibFormat& f, const std::uint8_t* line, std::size_t x) {
    std::uint32_t value = 0;
    switch (f.kind) {
        case DibPixelKind::indexed: {
            // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 3 starts at
            // bit 12: byte 1, shift 0, the low half. The mask keeps the index below 256 for depths
            // up to 8, so it stays inside the palette.
            const std::size_t bit = x * static_cast<std::size_t>(f.bitCount);
            const int shift = 8 - f.bitCount - static_cast<int>(bit & 7);
            const unsigned index = (line[bit >> 3] >> shift) & ((1u << f.bitCount) - 1);
            return f.palette[index];
        }
        case DibPixelKind::rgb24: {
            const std::uint8_t* p = line + 3 * x;
            return static_cast<std::uint32_t>(p[2]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                   (static_cast<std::uint32_t>(p[0]) << 16);
        }
        case DibPixelKind::masked16: value = LoadLe16(line + 2 * x); break;
        case DibPixelKind::masked32: value = LoadLe32(line + 4 * x); break;
    }
    return ExpandField(value, f.maskShift[0], f.maskWidth[0]) |
           (ExpandField(value, f.maskShift[1], f.maskWidth[1]) << 8) |
           (ExpandField(value, f.maskShift[2], f.maskWidth[2]) << 16);
}

}  // namespace quorvel
