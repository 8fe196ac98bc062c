#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "doc/bmp_file_form.h"
#include "doc/quorvel_doc.h"
#include "fuzz_limits.h"
#include "platform/global_memory.h"

// The bytes as "image/bmp" on the clipboard: the packed DIB taken out of the file form is never
// longer than the file's body, gives the same block back through the file form again, and its
// import refuses or accepts it as any block.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto doc = std::make_unique<quorvel::CQuorvelDoc>();
    static const auto before = std::make_unique<quorvel::VramImage>();
    const std::span<const std::uint8_t> file(data, size);
    const quorvel::Result<quorvel::GlobalMemory> taken = quorvel::PackedDibFromBmpFile(file);
    if (!taken || !taken.value()) return 0;
    const quorvel::GlobalMemory& block = taken.value();
    if (block.Size() > size - quorvel::kBitmapFileHeaderBytes) __builtin_trap();
    std::vector<std::uint8_t> packed;
    {
        const quorvel::GlobalMemoryLock lock = block.Lock();
        packed.assign(lock.Bytes().begin(), lock.Bytes().end());
    }
    const std::vector<std::uint8_t> again = quorvel::BmpFileFromPackedDib(packed);
    if (!again.empty()) {
        const quorvel::Result<quorvel::GlobalMemory> back = quorvel::PackedDibFromBmpFile(again);
        if (!back) __builtin_trap();
        const quorvel::GlobalMemoryLock lock = back.value().Lock();
        if (!lock ||
            !std::equal(packed.begin(), packed.end(), lock.Bytes().begin(), lock.Bytes().end()))
            __builtin_trap();
    }

    for (std::size_t i = 0; i < doc->m_vram.size(); ++i)
        doc->m_vram[i] = static_cast<std::uint8_t>(i * 13);
    *before = doc->m_vram;
    if (!doc->ImportPackedDib(block) && doc->m_vram != *before) __builtin_trap();
    if (block.LockCount() != 0) __builtin_trap();
    return 0;
}
