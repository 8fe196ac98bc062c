#pragma once

#include <cstddef>
#include <cstdint>

#include "disk/vram_image.h"

// The one D88 layout the program writes and reads: a 2D disk of 42 cylinders, 2 sides and
// 16 sectors of 256 bytes per track.
namespace quorvel::d88 {

inline constexpr int kCylinders = 42;
inline constexpr int kSides = 2;
inline constexpr int kSectorsPerTrack = 16;
inline constexpr int kFirstSector = 1;
inline constexpr std::size_t kSectorBytes = 256;
inline constexpr std::uint8_t kSizeCode = 1;  // 128 << 1 = 256 bytes
inline constexpr int kTracks = kCylinders * kSides;
inline constexpr int kTrackTableEntries = 164;
inline constexpr int kSectorRecords = kTracks * kSectorsPerTrack;

inline constexpr std::size_t kSectorHeaderBytes = 16;
inline constexpr std::size_t kSectorRecordBytes = kSectorHeaderBytes + kSectorBytes;
inline constexpr std::size_t kTrackBytes = kSectorsPerTrack * kSectorRecordBytes;
inline constexpr std::size_t kDiskHeaderBytes = 688;
inline constexpr std::size_t kImageBytes = kDiskHeaderBytes + kTracks * kTrackBytes;

// Disk header fields.
inline constexpr std::size_t kNameOffset = 0;
inline constexpr std::size_t kNameBytes = 17;
inline constexpr std::size_t kReservedOffset = 17;
inline constexpr std::size_t kWriteProtectOffset = 26;
inline constexpr std::size_t kMediaTypeOffset = 27;
inline constexpr std::size_t kDiskSizeOffset = 28;
inline constexpr std::size_t kTrackTableOffset = 32;
inline constexpr std::size_t kFirstCheckedHeaderByte = kWriteProtectOffset;
inline constexpr char kDiskName[] = "VAB";
inline constexpr std::uint8_t kNotWriteProtected = 0x00;
inline constexpr std::uint8_t kMedia2D = 0x00;

// Sector header fields: offsets within the 16-byte header, then the values written.
inline constexpr std::size_t kSectorCylinderOffset = 0;
inline constexpr std::size_t kSectorSideOffset = 1;
inline constexpr std::size_t kSectorNumberOffset = 2;
inline constexpr std::size_t kSectorSizeCodeOffset = 3;
inline constexpr std::size_t kSectorCountOffset = 4;
inline constexpr std::size_t kSectorDensityOffset = 6;
inline constexpr std::size_t kSectorDeletedOffset = 7;
inline constexpr std::size_t kSectorStatusOffset = 8;
inline constexpr std::size_t kSectorReservedOffset = 9;
inline constexpr std::size_t kSectorDataSizeOffset = 14;
inline constexpr std::size_t kTrackEntryBytes = 4;
inline constexpr std::uint8_t kDoubleDensity = 0x00;
inline constexpr std::uint8_t kNormalData = 0x00;
inline constexpr std::uint8_t kStatusNoError = 0x00;
inline constexpr std::size_t kSectorReservedBytes = 5;

// Records that carry the VRAM image; record 0 is the boot sector, the rest are zero.
inline constexpr int kBootRecord = 0;
inline constexpr int kFirstVramRecord = 1;
inline constexpr int kVramRecords = static_cast<int>(kVramImageBytes / kSectorBytes);

static_assert(kImageBytes == 366256);
static_assert(kTrackTableOffset + kTrackEntryBytes * kTrackTableEntries == kDiskHeaderBytes);
static_assert(kVramRecords == 512);

// File offset of track t, as the track table holds it.
constexpr std::uint32_t TrackOffset(int track) {
    return static_cast<std::uint32_t>(kDiskHeaderBytes + kTrackBytes * track);
}

// File offset of sector record s, counted from 0 in the order of the file.
constexpr std::size_t RecordOffset(int record) {
    return kDiskHeaderBytes + kSectorRecordBytes * static_cast<std::size_t>(record);
}

// The cylinder, side and sector number of record s.
struct SectorId {
    std::uint8_t cylinder;
    std::uint8_t side;
    std::uint8_t sector;
};

constexpr SectorId RecordId(int record) {
    return {static_cast<std::uint8_t>(record / (kSectorsPerTrack * kSides)),
            static_cast<std::uint8_t>((record / kSectorsPerTrack) % kSides),
            static_cast<std::uint8_t>(record % kSectorsPerTrack + kFirstSector)};
}

}  // namespace quorvel::d88
