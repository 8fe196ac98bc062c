#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/bitmap_info.h"
#include "support/pixel_colours.h"

// Builds BMP files and packed DIBs of any form, to feed the decoder; byte by byte, so that the
// tests do not depend on the program's own writers.
namespace quorvel::testing {

struct BmpForm {
    std::uint32_t headerSize = kBitmapInfoHeaderBytes;
    std::int32_t width = 3;
    std::int32_t height = 2;  // negative: top-down
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = kBiRgb;
    // Red, green, blue and alpha: after a 40-byte header, inside a longer one.
    std::vector<std::uint32_t> masks{};
    std::vector<std::uint32_t> palette{};  // 0xRRGGBB, stored blue first
    std::uint32_t clrUsed = 0;
    std::uint32_t gap = 0;  // bytes between the colour table and the pixels
};

inline void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    StoreLe16(out.data() + at, static_cast<std::uint16_t>(v));
}
inline void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    StoreLe32(out.data() + at, v);
}

// Header, masks and colour table.
inline std::vector<std::uint8_t> MakeBitmapInfo(const BmpForm& f) {
    std::vector<std::uint8_t> out;
    const bool core = f.headerSize == kBitmapCoreHeaderBytes;
    if (core) {
        out.assign(kBitmapCoreHeaderBytes, 0);
        Put32(out, 0, f.headerSize);
        Put16(out, kBcWidthOffset, static_cast<std::uint32_t>(f.width));
        Put16(out, kBcHeightOffset, static_cast<std::uint32_t>(f.height));
        Put16(out, kBcPlanesOffset, f.planes);
        Put16(out, kBcBitCountOffset, f.bitCount);
    } else {
        out.assign(std::max<std::size_t>(f.headerSize, kBitmapInfoHeaderBytes), 0);
        Put32(out, kBiSizeOffset, f.headerSize);
        Put32(out, kBiWidthOffset, static_cast<std::uint32_t>(f.width));
        Put32(out, kBiHeightOffset, static_cast<std::uint32_t>(f.height));
        Put16(out, kBiPlanesOffset, f.planes);
        Put16(out, kBiBitCountOffset, f.bitCount);
        Put32(out, kBiCompressionOffset, f.compression);
        Put32(out, kBiClrUsedOffset, f.clrUsed);
        out.resize(f.headerSize);
        for (std::size_t i = 0; i < f.masks.size(); ++i) {
            const std::size_t at = kBitmapInfoHeaderBytes + i * kMaskBytes;
            if (f.headerSize == kBitmapInfoHeaderBytes) out.resize(std::max(out.size(), at + 4));
            if (at + 4 <= out.size()) Put32(out, at, f.masks[i]);
        }
    }
    for (std::uint32_t rgb : f.palette) {
        out.push_back(static_cast<std::uint8_t>(rgb));
        out.push_back(static_cast<std::uint8_t>(rgb >> 8));
        out.push_back(static_cast<std::uint8_t>(rgb >> 16));
        if (!core) out.push_back(0);
    }
    return out;
}

// Uncompressed rows from the value of each pixel, row 0 the top: colour indexes up to 8 bits, the
// raw word at 16 and 32 bits, 0xRRGGBB at 24 bits.
inline std::vector<std::uint8_t> PackRows(
    const BmpForm& f, const std::function<std::uint32_t(std::size_t x, std::size_t y)>& value) {
    const std::size_t width = static_cast<std::size_t>(f.width);
    const std::size_t rows = static_cast<std::size_t>(f.height < 0 ? -f.height : f.height);
    const std::size_t stride = (width * f.bitCount + 31) / 32 * 4;
    std::vector<std::uint8_t> out(stride * rows, 0);
    for (std::size_t y = 0; y < rows; ++y) {
        const std::size_t line = (f.height < 0 ? y : rows - 1 - y) * stride;
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t v = value(x, y);
            const std::size_t bit = x * f.bitCount;
            switch (f.bitCount) {
                case 16: Put16(out, line + 2 * x, v); break;
                case 32: Put32(out, line + 4 * x, v); break;
                case 24:
                    out[line + 3 * x] = static_cast<std::uint8_t>(v);
                    out[line + 3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                    out[line + 3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
                    break;
                default:
                    out[line + bit / 8] |=
                        static_cast<std::uint8_t>(v << (8 - f.bitCount - bit % 8));
                    break;
            }
        }
    }
    return out;
}

// The same from values given top row first.
inline std::vector<std::uint8_t> PackRows(const BmpForm& f, std::span<const std::uint32_t> values) {
    return PackRows(f, [&](std::size_t x, std::size_t y) {
        return values[y * static_cast<std::size_t>(f.width) + x];
    });
}

// A BMP file: file header, bitmap info, the gap, then pixels (already packed or run-length data).
inline std::vector<std::uint8_t> MakeBmpFile(const BmpForm& f,
                                             std::span<const std::uint8_t> pixels) {
    const std::vector<std::uint8_t> info = MakeBitmapInfo(f);
    const std::size_t offBits = kBitmapFileHeaderBytes + info.size() + f.gap;
    std::vector<std::uint8_t> out(offBits + pixels.size(), 0);
    Put16(out, kFileTypeOffset, kBitmapFileType);
    Put32(out, kFileSizeOffset, static_cast<std::uint32_t>(out.size()));
    Put32(out, kFileOffBitsOffset, static_cast<std::uint32_t>(offBits));
    std::copy(info.begin(), info.end(), out.begin() + kBitmapFileHeaderBytes);
    std::copy(pixels.begin(), pixels.end(), out.begin() + static_cast<std::ptrdiff_t>(offBits));
    return out;
}

// The pixel read's form of a colour given as 0xRRGGBB.
constexpr std::uint32_t Colorref(std::uint32_t rgb) {
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// An uncompressed 24-bit BMP file of the colours, bottom row first (top first for a negative
// height), whatever compression it is said to have.
inline std::vector<std::uint8_t> Bmp24(std::int32_t width, std::int32_t height,
                                       const Colour& colour, std::uint32_t compression = kBiRgb) {
    const BmpForm form{.width = width, .height = height, .compression = compression};
    return MakeBmpFile(
        form, PackRows(form, [&](std::size_t x, std::size_t y) {
            return Colorref(colour(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)));
        }));
}

}  // namespace quorvel::testing
