/*
 * Writes and reads a disk image of one fixed layout: a 688-byte disk header, then 1344 sector
 * records of 16 header bytes and 256 data bytes. MakeD88DiskHeader and ExpectedHeader build the
 * headers that the writer stores, and the reader compares what it got with the same two, so a
 * change to either moves both sides together. The archive is used strictly forwards, and a
 * record's content follows from its index. A mismatch leaves as a D88FormatException for the first
 * difference found.
 */
#include "disk/d88_image.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "disk/boot_loader.h"
#include "platform/byte_order.h"

namespace quorvel {

namespace {

using namespace d88;

// The ten sector header fields, read one transfer each; laid out as in the file.
struct SectorHeader {
    // Members are bytes or byte arrays, so the struct has no padding and can be copied to its file
    // form whole; the asserts below stop the build if a changed field shifts another.
    std::uint8_t c, h, r, n;
    std::array<std::uint8_t, 2> sectorCount;
    std::uint8_t density, deleted, status;
    std::array<std::uint8_t, kSectorReservedBytes> reserved;
    std::array<std::uint8_t, 2> dataSize;
};
static_assert(sizeof(SectorHeader) == kSectorHeaderBytes);
static_assert(offsetof(SectorHeader, sectorCount) == kSectorCountOffset);
static_assert(offsetof(SectorHeader, reserved) == kSectorReservedOffset);
static_assert(offsetof(SectorHeader, dataSize) == kSectorDataSizeOffset);

// Derives the header from the record's index: record 37 gives cylinder 37 / 32 = 1, side (37 / 16)
// % 2 = 0 and sector 37 % 16 + 1 = 6. Reserved bytes stay zero from the initialiser.
SectorHeader ExpectedHeader(int record) {
    SectorId id = RecordId(record);
    SectorHeader h{};
    h.c = id.cylinder;
    h.h = id.side;
    h.r = id.sector;
    h.n = kSizeCode;
    StoreLe16(h.sectorCount.data(), kSectorsPerTrack);
    h.density = kDoubleDensity;
    h.deleted = kNormalData;
    h.status = kStatusNoError;
    StoreLe16(h.dataSize.data(), static_cast<std::uint16_t>(kSectorBytes));
    return h;
}

std::span<std::uint8_t> Bytes(std::uint8_t& b) { return {&b, 1}; }

template <std::size_t N>
std::span<std::uint8_t> Bytes(std::array<std::uint8_t, N>& a) {
    return a;
}

// The header of record as the writer lays it out, at the record's start.
void StoreSectorHeader(std::uint8_t* at, int record) {
    const SectorHeader h = ExpectedHeader(record);
    std::memcpy(at, &h, sizeof h);
}

void ReadExactly(CArchive& ar, std::span<std::uint8_t> buffer, int record) {
    if (ar.Read(buffer) != buffer.size()) throw D88FormatException(D88Error::truncated, record);
}

// The archive is read in sequence, so these calls must keep the order of the file; together they
// consume 16 bytes.
void ReadHeader(CArchive& ar, SectorHeader& h, int record) {
    ReadExactly(ar, Bytes(h.c), record);
    ReadExactly(ar, Bytes(h.h), record);
    ReadExactly(ar, Bytes(h.r), record);
    ReadExactly(ar, Bytes(h.n), record);
    ReadExactly(ar, Bytes(h.sectorCount), record);
    ReadExactly(ar, Bytes(h.density), record);
    ReadExactly(ar, Bytes(h.deleted), record);
    ReadExactly(ar, Bytes(h.status), record);
    ReadExactly(ar, Bytes(h.reserved), record);
    ReadExactly(ar, Bytes(h.dataSize), record);
}

// fail throws, so the first differing field decides the error. The position is tested first, so a
// misplaced sector is reported as such even if other fields differ too.
void CheckHeader(const SectorHeader& got, int record) {
    const SectorHeader want = ExpectedHeader(record);
    auto fail = [record](D88Error e) { throw D88FormatException(e, record); };
    if (got.c != want.c || got.h != want.h || got.r != want.r) fail(D88Error::sectorId);
    if (got.n != want.n) fail(D88Error::sizeCode);
    if (got.sectorCount != want.sectorCount) fail(D88Error::sectorCount);
    if (got.density != want.density) fail(D88Error::density);
    if (got.deleted != want.deleted) fail(D88Error::deletedMark);
    if (got.status != want.status) fail(D88Error::sectorStatus);
    if (got.reserved != want.reserved) fail(D88Error::sectorReserved);
    if (got.dataSize != want.dataSize) fail(D88Error::dataSize);
}

void CheckDiskHeader(const std::array<std::uint8_t, kDiskHeaderBytes>& got) {
    const auto want = MakeD88DiskHeader();
    // Compares the half-open byte range from..to with the same range of the wanted header. Bytes 0
    // to 25 fall in no range tested below, so another name or other reserved bytes are accepted.
    auto differs = [&](std::size_t from, std::size_t to) {
        return !std::equal(got.begin() + from, got.begin() + to, want.begin() + from);
    };
    auto fail = [](D88Error e) { throw D88FormatException(e, -1); };
    if (differs(kWriteProtectOffset, kWriteProtectOffset + 1)) fail(D88Error::writeProtected);
    if (differs(kMediaTypeOffset, kMediaTypeOffset + 1)) fail(D88Error::mediaType);
    if (differs(kDiskSizeOffset, kDiskSizeOffset + 4)) fail(D88Error::diskSize);
    if (differs(kTrackTableOffset, kDiskHeaderBytes)) fail(D88Error::trackTable);
}

}  // namespace

// Returns string literals, so the caller frees nothing. The figures in the texts are typed out and
// do not follow the layout constants.
const char* D88ErrorText(D88Error error) {
    switch (error) {
        case D88Error::truncated: return "the file ends before the last sector";
        case D88Error::writeProtected: return "the disk is marked write-protected";
        case D88Error::mediaType: return "the media type is not 2D";
        case D88Error::diskSize: return "the disk size is not 366256 bytes";
        case D88Error::trackTable: return "the track table differs";
        case D88Error::sectorId: return "a sector is out of place";
        case D88Error::sizeCode: return "a sector is not 256 bytes";
        case D88Error::sectorCount: return "a track does not hold 16 sectors";
        case D88Error::density: return "a sector is not double density";
        case D88Error::deletedMark: return "a sector carries a deleted-data mark";
        case D88Error::sectorStatus: return "a sector carries an error status";
        case D88Error::sectorReserved: return "a sector header's reserved bytes are not zero";
        case D88Error::dataSize: return "a sector's data size is not 256";
    }
    return "unexpected disk layout";
}

namespace {

std::string FormatMessage(D88Error error, int record) {
    std::string text = std::string("not a Quorvel disk image: ") + D88ErrorText(error);
    // Record 0 is a real sector, so the test is for negative numbers; -1, the disk header, leaves
    // the place out.
    if (record >= 0) {
        SectorId id = RecordId(record);
        text += " (cylinder " + std::to_string(id.cylinder) + ", side " + std::to_string(id.side) +
                ", sector " + std::to_string(id.sector) + ")";
    }
    return text;
}

}  // namespace

D88FormatException::D88FormatException(D88Error error, int record)
    : CArchiveException(badIndex, FormatMessage(error, record)), m_error(error), m_record(record) {}

std::array<std::uint8_t, kDiskHeaderBytes> MakeD88DiskHeader() {
    std::array<std::uint8_t, kDiskHeaderBytes> header{};
    // sizeof includes the terminating zero, and the rest of the name field is zero already.
    std::memcpy(header.data() + kNameOffset, kDiskName, sizeof kDiskName);
    header[kWriteProtectOffset] = kNotWriteProtected;
    header[kMediaTypeOffset] = kMedia2D;
    StoreLe32(header.data() + kDiskSizeOffset, static_cast<std::uint32_t>(kImageBytes));
    // Track 0 starts at 688, track 1 at 688 + 4352 = 5040 and track 83 at 361904. Entries 84 to
    // 163 stay zero, and the reader insists on that.
    for (int t = 0; t < kTracks; ++t)
        StoreLe32(header.data() + kTrackTableOffset + kTrackEntryBytes * t, TrackOffset(t));
    return header;
}

std::array<std::uint8_t, kSectorBytes> MakeBootSector() {
    std::array<std::uint8_t, kSectorBytes> sector{};
    std::copy(kBootLoader.begin(), kBootLoader.end(), sector.begin());
    return sector;
}

void WriteD88Image(CArchive& ar, std::span<const std::uint8_t, kVramImageBytes> vram) {
    // Whole tracks are laid out in memory and written some at a time: a transfer per field or
    // sector costs a library call each, more than the system's writing of the bytes.
    constexpr int kBlockTracks = 15;
    std::vector<std::uint8_t> block;
    // Room for the largest block, the first: 688 + 15 * 4352 = 65968 bytes. clear keeps that
    // capacity, so later blocks cause no reallocation.
    block.reserve(kDiskHeaderBytes + kBlockTracks * kTrackBytes);
    const auto header = MakeD88DiskHeader();
    block.assign(header.begin(), header.end());
    const auto bootSector = MakeBootSector();
    for (int t = 0; t < kTracks; ++t) {
        for (int s = t * kSectorsPerTrack; s < (t + 1) * kSectorsPerTrack; ++s) {
            const std::size_t at = block.size();
            // resize fills the new record with zeros, which is what leaves the data of records 513
            // to 1343 zero, as neither branch below writes it.
            block.resize(at + kSectorRecordBytes);
            StoreSectorHeader(block.data() + at, s);
            std::uint8_t* data = block.data() + at + kSectorHeaderBytes;
            // The boot record has to be tested first: for record 0 the VRAM offset would come from
            // s - 1 = -1. Record 512 copies the last 256 VRAM bytes, from 130816.
            if (s == kBootRecord)
                std::copy(bootSector.begin(), bootSector.end(), data);
            else if (s < kFirstVramRecord + kVramRecords)
                std::copy_n(vram.begin() + kSectorBytes * (s - kFirstVramRecord), kSectorBytes,
                            data);
        }
        // The second test flushes the remainder: 84 tracks go out as five blocks of 15 and one of
        // 9.
        if ((t + 1) % kBlockTracks == 0 || t + 1 == kTracks) {
            ar.Write(block);
            block.clear();
        }
    }
}

void CheckD88DiskHeader(std::span<const std::uint8_t> head) {
    std::array<std::uint8_t, kDiskHeaderBytes> header{};
    if (head.size() < header.size()) throw D88FormatException(D88Error::truncated, -1);
    std::copy_n(head.begin(), header.size(), header.begin());
    CheckDiskHeader(header);
}

void ReadD88Image(CArchive& ar, std::span<std::uint8_t, kVramImageBytes> vram,
                  std::array<std::uint8_t, kSectorBytes>* bootSector) {
    std::array<std::uint8_t, kDiskHeaderBytes> header{};
    ReadExactly(ar, header, -1);
    CheckDiskHeader(header);
    SectorHeader working{};
    std::array<std::uint8_t, kSectorBytes> data{};
    // A record's header is checked before its data is read. If record 300 fails, records 1 to 299
    // are already in vram, so a caller that must keep its old contents on failure needs a separate
    // buffer.
    for (int s = 0; s < kSectorRecords; ++s) {
        ReadHeader(ar, working, s);
        CheckHeader(working, s);
        ReadExactly(ar, data, s);
        if (s == kBootRecord && bootSector != nullptr) *bootSector = data;
        if (s >= kFirstVramRecord && s < kFirstVramRecord + kVramRecords)
            std::copy(data.begin(), data.end(),
                      vram.begin() + kSectorBytes * (s - kFirstVramRecord));
    }
}

}  // namespace quorvel
