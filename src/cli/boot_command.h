#pragma once

#include <filesystem>
#include <iosfwd>

namespace quorvel::cli {

struct BootRequest {
    std::filesystem::path disk;
    std::filesystem::path output;  // the PNG file of the board's picture
    int selector = 0;              // where the emulated board sits: 0, 4, 8 or 12
    int scale = 1;                 // 1, 2 or 4
};

// Boots the disk on the emulated machine, reports how the load went on out and writes what the
// board then shows as a PNG file. Fails (kExitBadInput) when the loader does not park in its
// final loop or the board's memory differs from the disk's VRAM image.
int RunBoot(const BootRequest& request, std::ostream& out, std::ostream& err);

}  // namespace quorvel::cli
