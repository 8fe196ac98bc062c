#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quorvel {

// Runs the boot sector of a D88 image on an emulated Z80 with the target machine's pieces that
// the loader relies on: the ROM sector-read routine (trapped at its entry) and, optionally, a VAB
// board at one selector. Used to prove that a written disk loads its VRAM image into the board.

inline constexpr std::uint16_t kRomSectorRead = 0x369A;
inline constexpr std::uint16_t kBootStackTop = 0xF000;

inline constexpr int kBoardBanks = 4;
inline constexpr std::size_t kBoardBankBytes = 32768;
inline constexpr std::size_t kBoardMemoryBytes = kBoardBanks * kBoardBankBytes;
inline constexpr std::array<int, 4> kBoardSelectors = {0, 4, 8, 12};

// Enough for the loader's probe and 512 sector copies many times over; a disk whose loader has
// not parked by then does not load.
inline constexpr std::uint64_t kBootInstructionLimit = 2'000'000;

// Why the harness could not go on; the loader itself never fails, it only fails to load.
enum class BootError {
    none,
    boardSelector,   // the selector asked for is not one of kBoardSelectors
    imageTooShort,   // the image ends inside the disk header
    trackEntry,      // the track lies beyond the track table, or its entry is 0 or past the end
    sectorNotFound,  // no record of the track carries the sector number
    sectorOverrun,   // a sector record of the track runs past the end of the image
    sectorSize,      // the sector found holds fewer than 256 data bytes
};

const char* BootErrorText(BootError error);

struct BootRunResult {
    BootError error = BootError::none;
    // The sector read that failed (track = cylinder x 2 + side), or -1 when none failed.
    int errorTrack = -1;
    int errorSector = -1;

    bool reachedFinalLoop = false;  // stopped on the loader's JR $ at C082h
    // Z80 opcodes run (a prefix byte counts on its own; a trapped ROM call counts as one).
    std::uint64_t instructions = 0;
    int sectorsRead = 0;  // calls of the ROM routine, the boot sector not included
    // Sector records stepped through to find the sectors read; each track is searched once.
    std::uint64_t recordsVisited = 0;
    // The selector on port E3h when the loader switched the board on (47h to port B4h), that is
    // where its probe found the board; std::nullopt when it never did.
    std::optional<int> foundSelector;

    // The board's banks one after another, kBoardMemoryBytes; all zero when no board is fitted.
    std::vector<std::uint8_t> boardMemory;
    bool boardWritten = false;  // any store reached the board
};

// Loads cylinder 0, side 0, sector 1 at C000h and runs it with SP = F000h until the loader
// parks in its final loop, a sector read fails or maxInstructions opcodes have run.
// boardSelector std::nullopt runs the machine without a board.
BootRunResult RunBootSector(std::span<const std::uint8_t> diskImage,
                            std::optional<int> boardSelector, std::uint64_t maxInstructions);

}  // namespace quorvel
