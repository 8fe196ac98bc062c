#include <cstddef>
#include <cstdint>
#include <span>

#include "machine/boot_emulator.h"

// Any disk image boots to an end: the loader parks, a sector read fails or the instruction
// limit is reached, without a read outside the image. The limit is lower than the command's so
// that each input runs quickly; the written disk's loader still copies a third of its sectors.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::uint64_t kLimit = 100'000;
    const quorvel::BootRunResult run =
        quorvel::RunBootSector(std::span<const std::uint8_t>(data, size), 4, kLimit);
    if (run.instructions > kLimit || run.boardMemory.size() != quorvel::kBoardMemoryBytes)
        __builtin_trap();
    return 0;
}
