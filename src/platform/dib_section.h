#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/bitmap_info.h"
#include "platform/dib_format.h"
#include "platform/failure.h"
#include "platform/picture_cause.h"

namespace quorvel {

class DibSection {
public:
    // The CreateDIBSection role: a new section of the header's size and format from a BITMAPINFO
    // held in bytes (header, then masks or colour table as they stand), pixel memory zero-filled,
    // rows padded to 4 bytes, bottom row first for a positive height. Uncompressed and bit-field
    // forms only. The failure tells the picture's cause.
    static Result<std::unique_ptr<DibSection>> Create(std::span<const std::uint8_t> bitmapInfo);

    // A section over pixel memory that owner keeps alive; bits must hold format.pixelBytes bytes
    // laid out as format describes, uncompressed.
    static std::unique_ptr<DibSection> Adopt(const DibFormat& format, std::span<std::uint8_t> bits,
                                             std::shared_ptr<void> owner);
    // A section that holds only some of its rows, one after another in bits: held[r] tells whether
    // row r, as stored, is there. A pixel of a row not held reads as 0; Bits() are the held rows.
    static std::unique_ptr<DibSection> AdoptRows(const DibFormat& format,
                                                 std::span<std::uint8_t> bits,
                                                 const std::vector<bool>& held,
                                                 std::shared_ptr<void> owner);

    virtual ~DibSection();
    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;

    int Width() const { return m_format.width; }
    int Height() const { return m_format.rows; }
    BitmapDescription Describe() const;
    // dsBmih as created with biSizeImage filled in; dsBitfields the masks in effect (zero for
    // indexed depths).
    DibSectionDescription DescribeSection() const;
    std::span<std::uint8_t> Bits() { return m_bits; }
    std::span<const std::uint8_t> Bits() const { return m_bits; }
    // (0,0) is the top-left pixel; 0x00BBGGRR; 0xFFFFFFFF outside the bitmap.
    std::uint32_t GetPixel(int x, int y) const;
    // Pixels x to x + count - 1 of row y, all inside the bitmap, as GetPixel gives them but three
    // bytes each, red, green, blue, into rgb (at least 3 * count bytes).
    void GetPixelRowRgb(int x, int y, int count, std::span<std::uint8_t> rgb) const;
    // The pixels of row y at the given columns, all inside the bitmap, as GetPixelRowRgb gives
    // them, one after another into rgb (at least 3 * columns.size() bytes).
    void GetPixelsRgb(int y, std::span<const std::int32_t> columns,
                      std::span<std::uint8_t> rgb) const;
    // Row y (from the top) as stored; null for a row not held.
    const std::uint8_t* StoredRow(int y) const { return RowStart(y); }

    const DibFormat& Format() const { return m_format; }

private:
    static constexpr std::uint64_t kRowNotHeld = ~std::uint64_t{0};

    DibSection(const DibFormat& format, std::span<std::uint8_t> bits, std::shared_ptr<void> owner);

    // Row y (from the top) as stored; null for a row not held.
    const std::uint8_t* RowStart(int y) const;

    DibFormat m_format;
    std::span<std::uint8_t> m_bits;
    std::shared_ptr<void> m_owner;
    std::vector<std::uint64_t> m_rowOffsets;  // for a section of some rows: where each row lies
};

// A bitmap, or why there is none.
using BitmapResult = Result<std::unique_ptr<DibSection>>;

// Pixel x of a row stored in the format (uncompressed), as GetPixel gives it: 0x00BBGGRR.
std::uint32_t DibRowPixel(const DibFormat& format, const std::uint8_t* line, std::size_t x);

}  // namespace quorvel
