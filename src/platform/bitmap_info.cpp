/*
 * Converts the 40-byte bitmap header between its stored bytes and the plain struct, one field at a
 * time. Reader and writer go through the same offsets, so the struct's own layout in memory does
 * not matter and a header written by one comes back unchanged from the other. The fixed-size spans
 * settle the length; the values are passed on unchecked.
 */
#include "platform/bitmap_info.h"

namespace quorvel {

BitmapInfoHeader ReadBitmapInfoHeader(std::span<const std::uint8_t, kBitmapInfoHeaderBytes> bytes) {
    const std::uint8_t* p = bytes.data();
    BitmapInfoHeader h{};
    h.biSize = LoadLe32(p + kBiSizeOffset);
    // The cast keeps the bit pattern, so a stored FFFFFFFFh becomes -1. Height needs its sign,
    // since a negative one marks rows stored top first.
    h.biWidth = static_cast<std::int32_t>(LoadLe32(p + kBiWidthOffset));
    h.biHeight = static_cast<std::int32_t>(LoadLe32(p + kBiHeightOffset));
    h.biPlanes = LoadLe16(p + kBiPlanesOffset);
    h.biBitCount = LoadLe16(p + kBiBitCountOffset);
    h.biCompression = LoadLe32(p + kBiCompressionOffset);
    h.biSizeImage = LoadLe32(p + kBiSizeImageOffset);
    h.biXPelsPerMeter = static_cast<std::int32_t>(LoadLe32(p + kBiXPelsPerMeterOffset));
    h.biYPelsPerMeter = static_cast<std::int32_t>(LoadLe32(p + kBiYPelsPerMeterOffset));
    h.biClrUsed = LoadLe32(p + kBiClrUsedOffset);
    h.biClrImportant = LoadLe32(p + kBiClrImportantOffset);
    return h;
}

// Writes biSize as it stands in h, so the caller must have set it.
void WriteBitmapInfoHeader(const BitmapInfoHeader& h,
                           std::span<std::uint8_t, kBitmapInfoHeaderBytes> out) {
    std::uint8_t* p = out.data();
    StoreLe32(p + kBiSizeOffset, h.biSize);
    StoreLe32(p + kBiWidthOffset, static_cast<std::uint32_t>(h.biWidth));
    StoreLe32(p + kBiHeightOffset, static_cast<std::uint32_t>(h.biHeight));
    StoreLe16(p + kBiPlanesOffset, h.biPlanes);
    StoreLe16(p + kBiBitCountOffset, h.biBitCount);
    StoreLe32(p + kBiCompressionOffset, h.biCompression);
    StoreLe32(p + kBiSizeImageOffset, h.biSizeImage);
    StoreLe32(p + kBiXPelsPerMeterOffset, static_cast<std::uint32_t>(h.biXPelsPerMeter));
    StoreLe32(p + kBiYPelsPerMeterOffset, static_cast<std::uint32_t>(h.biYPelsPerMeter));
    StoreLe32(p + kBiClrUsedOffset, h.biClrUsed);
    StoreLe32(p + kBiClrImportantOffset, h.biClrImportant);
}

}  // namespace quorvel
