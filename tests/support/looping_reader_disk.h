#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "disk/d88_layout.h"
#include "machine/boot_emulator.h"

namespace quorvel::testing {

// A disk whose track 0 claims `records` sector records: the boot sector, empty records numbered
// 3, then sector 2 last. The boot code reads sector 2 into 8000h over and over, so every read
// searches the whole track.
inline std::vector<std::uint8_t> LoopingReaderDisk(int records) {
    constexpr std::uint8_t kReadLoop[] = {
        0x01,
        0x02,
        0x00,  // LD BC,0002h: track 0, sector 2
        0x21,
        0x00,
        0x80,  // LD HL,8000h
        0xCD,
        kRomSectorRead & 0xFF,
        kRomSectorRead >> 8,  // CALL the ROM's sector read
        0x18,
        0xF5,  // JR back to the LD BC
    };
    std::vector<std::uint8_t> image(d88::kDiskHeaderBytes);
    const auto putLe = [&image](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) image[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    const auto putRecord = [&](int sector, std::size_t dataBytes) {
        const std::size_t at = image.size();
        image.resize(at + d88::kSectorHeaderBytes + dataBytes);
        image[at + d88::kSectorNumberOffset] = static_cast<std::uint8_t>(sector);
        putLe(at + d88::kSectorDataSizeOffset, static_cast<std::uint32_t>(dataBytes), 2);
        return at;
    };
    putLe(d88::kTrackTableOffset, d88::kDiskHeaderBytes, 4);
    const std::size_t boot = putRecord(d88::kFirstSector, d88::kSectorBytes);
    putLe(boot + d88::kSectorCountOffset, static_cast<std::uint32_t>(records), 2);
    std::copy(std::begin(kReadLoop), std::end(kReadLoop),
              image.begin() + static_cast<std::ptrdiff_t>(boot + d88::kSectorHeaderBytes));
    for (int i = 2; i < records; ++i) putRecord(3, 0);
    putRecord(2, d88::kSectorBytes);
    return image;
}

}  // namespace quorvel::testing
