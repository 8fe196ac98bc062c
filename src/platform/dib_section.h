#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "platform/bitmap_info.h"
#include "platform/dib_error.h"
#include "platform/dib_format.h"

namespace quorvel {

class CDibSection {
public:
    // The CreateDIBSection role: a new section of the header's size and format from a BITMAPINFO
    // held in bytes (header, then masks or colour table as they stand), pixel memory zero-filled,
    // rows padded to 4 bytes, bottom row first for a positive height. Uncompressed and bit-field
    // forms only. Null (and *error set) on failure.
    static std::unique_ptr<CDibSection> Create(std::span<const std::uint8_t> bitmapInfo,
                                               DibError* error = nullptr);

    // A section over pixel memory that owner keeps alive (a mapped file or a heap block); bits
    // must hold format.pixelBytes bytes laid out as format describes, uncompressed.
    static std::unique_ptr<CDibSection> Adopt(const DibFormat& format, std::span<std::uint8_t> bits,
                                              std::shared_ptr<void> owner);

    virtual ~CDibSection();
    CDibSection(const CDibSection&) = delete;
    CDibSection& operator=(const CDibSection&) = delete;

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
    // bytes each, blue, green, red: a 24-bit section's own bytes, or those written to scratch
    // (at least 3 * count bytes) for other depths.
    const std::uint8_t* GetPixelRowBgr(int x, int y, int count,
                                       std::span<std::uint8_t> scratch) const;

    // How pages of pixel memory can be given back while the section lives (a file mapping's);
    // without one, nothing is given back.
    using PageRelease = std::function<void(std::span<const std::uint8_t>)>;
    void SetPageRelease(PageRelease release) { m_releasePages = std::move(release); }
    // Rows 0 to y - 1 (from the top) will not be read again: their memory may go back a
    // megabyte or more at a time. A file-backed row read again comes from the file.
    void ReleaseRowsAbove(int y) const;

    const DibFormat& Format() const { return m_format; }

private:
    CDibSection(const DibFormat& format, std::span<std::uint8_t> bits, std::shared_ptr<void> owner);

    const std::uint8_t* RowStart(int y) const;
    std::uint32_t PixelOf(const std::uint8_t* line, std::size_t x) const;

    DibFormat m_format;
    std::span<std::uint8_t> m_bits;
    std::shared_ptr<void> m_owner;
    PageRelease m_releasePages;
    mutable int m_releasedRows = 0;
};

}  // namespace quorvel
