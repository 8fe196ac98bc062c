#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "disk/d88_layout.h"
#include "disk/vram_image.h"
#include "framework/archive.h"
#include "framework/exceptions.h"

namespace quorvel {

// What the reader found wrong; every kind is reported as an archive exception of cause badIndex.
enum class D88Error {
    truncated,       // the file ends before the last sector record
    writeProtected,  // write-protect flag not 00h
    mediaType,       // media type not 2D
    diskSize,        // disk size not 366256
    trackTable,      // a track-table entry differs
    sectorId,        // C, H or R is not the expected cylinder, side or sector
    sizeCode,        // N is not 1
    sectorCount,     // the track's sector count is not 16
    density,         // not double density
    deletedMark,     // a deleted-data mark
    sectorStatus,    // a non-zero status byte
    sectorReserved,  // non-zero reserved bytes
    dataSize,        // the sector's data size is not 256
};

const char* D88ErrorText(D88Error error);

class D88FormatException : public CArchiveException {
public:
    // record is the sector record (0 to 1343) the error was found in, or -1 for the disk header.
    D88FormatException(D88Error error, int record);

    D88Error m_error;
    int m_record;
};

// Writes the whole disk image: header, boot sector, the VRAM image in records 1 to 512 and zero
// sectors to the end.
void WriteD88Image(CArchive& ar, std::span<const std::uint8_t, kVramImageBytes> vram);

// Reads an image laid out exactly as WriteD88Image lays it out; the disk name, reserved bytes,
// the boot sector's data and records 513 on are not compared. VRAM bytes are copied as their
// sectors are read. Throws D88FormatException on any mismatch. Bytes after the last record are
// never read. When bootSector is given it receives the first sector's data.
void ReadD88Image(CArchive& ar, std::span<std::uint8_t, kVramImageBytes> vram,
                  std::array<std::uint8_t, d88::kSectorBytes>* bootSector = nullptr);

// Checks the first bytes of a file as the reader checks the disk header, and throws the
// D88FormatException (record -1) that the reader would throw; a head shorter than the header is
// truncated.
void CheckD88DiskHeader(std::span<const std::uint8_t> head);

// The first sector's data as the writer writes it: the boot loader, then zeros.
std::array<std::uint8_t, d88::kSectorBytes> MakeBootSector();

// The 688-byte disk header that the writer writes.
std::array<std::uint8_t, d88::kDiskHeaderBytes> MakeD88DiskHeader();

}  // namespace quorvel
