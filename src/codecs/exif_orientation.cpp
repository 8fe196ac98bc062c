/*
 * Finds the orientation in an Exif segment by walking the first directory of the TIFF data behind
 * the signature. TiffReader holds the byte order, which ReadByteOrder must set before Get16 and
 * Get32 can be relied on. Missing or malformed data ends as Orientation::normal, so the caller
 * gets no error.
 */
#include "codecs/exif_orientation.h"

#include <algorithm>
#include <array>

namespace quorvel {

namespace {

constexpr std::array<std::uint8_t, 6> kExifSignature{'E', 'x', 'i', 'f', 0, 0};
constexpr std::size_t kTiffHeaderBytes = 8;
constexpr std::size_t kFirstDirectoryOffset = 4;  // in the TIFF header
constexpr std::size_t kEntryCountBytes = 2;
constexpr std::size_t kEntryBytes = 12;
constexpr std::size_t kEntryTypeOffset = 2;
constexpr std::size_t kEntryCountOffset = 4;
constexpr std::size_t kEntryValueOffset = 8;
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;

class TiffReader {
public:
    explicit TiffReader(std::span<const std::uint8_t> tiff) : m_tiff(tiff) {}

    bool ReadByteOrder() {
        if (m_tiff.size() < kTiffHeaderBytes) return false;
        if (m_tiff[0] == 'I' && m_tiff[1] == 'I')
            m_bigEndian = false;
        else if (m_tiff[0] == 'M' && m_tiff[1] == 'M')
            m_bigEndian = true;
        else
            return false;
        // Reading TIFF's fixed number 42 in the order just set also confirms that order.
        return Get16(2) == 42;
    }
    // Zero past the end, which no caller takes for a valid value.
    std::uint32_t Get16(std::uint64_t at) const {
        if (at + 2 > m_tiff.size()) return 0;
        const std::uint32_t a = m_tiff[at], b = m_tiff[at + 1];
        return m_bigEndian ? (a << 8 | b) : (b << 8 | a);
    }
    std::uint32_t Get32(std::uint64_t at) const {
        if (at + 4 > m_tiff.size()) return 0;
        // The half at the lower address is the high one only in big-endian data: 00 00 00 08 after
        // MM and 08 00 00 00 after II both give 8.
        const std::uint32_t hi = Get16(m_bigEndian ? at : at + 2);
        const std::uint32_t lo = Get16(m_bigEndian ? at + 2 : at);
        return hi << 16 | lo;
    }
    std::uint64_t Size() const { return m_tiff.size(); }

private:
    std::span<const std::uint8_t> m_tiff;
    bool m_bigEndian = false;
};

}  // namespace

Orientation ReadExifOrientation(std::span<const std::uint8_t> app1) {
    if (app1.size() < kExifSignature.size() ||
        !std::equal(kExifSignature.begin(), kExifSignature.end(), app1.begin()))
        return Orientation::normal;
    // Offsets in TIFF data count from its own header, so the signature is cut off first.
    TiffReader tiff(app1.subspan(kExifSignature.size()));
    if (!tiff.ReadByteOrder()) return Orientation::normal;
    const std::uint64_t directory = tiff.Get32(kFirstDirectoryOffset);
    if (directory < kTiffHeaderBytes || directory + kEntryCountBytes > tiff.Size())
        return Orientation::normal;
    const std::uint64_t entries = tiff.Get16(directory);
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t entry = directory + kEntryCountBytes + i * kEntryBytes;
        // The entry count comes from the file and may claim more than there is; the walk stops at
        // the first entry that does not fit.
        if (entry + kEntryBytes > tiff.Size()) break;
        if (tiff.Get16(entry) != kOrientationTag) continue;
        if (tiff.Get16(entry + kEntryTypeOffset) != kShortType ||
            tiff.Get32(entry + kEntryCountOffset) != 1)
            return Orientation::normal;
        // A single 16-bit value fills the first two bytes of the four-byte field in either byte
        // order, hence Get16 and not Get32.
        const std::uint32_t value = tiff.Get16(entry + kEntryValueOffset);
        if (value < 1 || value > 8) return Orientation::normal;
        return static_cast<Orientation>(value);
    }
    return Orientation::normal;
}

}  // namespace quorvel
