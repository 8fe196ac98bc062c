#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "disk/d88_image.h"
#include "framework/archive.h"
#include "framework/exceptions.h"
#include "framework/file.h"

// Any input either reads as a disk image or throws the framework's exceptions; nothing else.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static quorvel::VramImage vram;
    static std::array<std::uint8_t, quorvel::d88::kSectorBytes> bootSector;
    quorvel::CMemFile file(std::span<const std::uint8_t>(data, size));
    quorvel::CArchive ar(file, quorvel::CArchive::load);
    try {
        quorvel::ReadD88Image(ar, vram, &bootSector);
    } catch (const quorvel::CException&) {
    }
    return 0;
}
