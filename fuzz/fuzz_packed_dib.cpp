#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "doc/quorvel_doc.h"
#include "platform/global_memory.h"

// The bytes as a packed DIB on the clipboard, imported with diffusion for even sizes and without
// for odd ones. A refused block leaves the whole image alone, an accepted one never touches the
// spare bytes, and the block is always unlocked again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto doc = std::make_unique<quorvel::CQuorvelDoc>();
    static const auto before = std::make_unique<quorvel::VramImage>();
    const quorvel::CGlobalMemory block =
        quorvel::CGlobalMemory::FromBytes(std::span<const std::uint8_t>(data, size));
    for (std::size_t i = 0; i < doc->m_vram.size(); ++i)
        doc->m_vram[i] = static_cast<std::uint8_t>(i * 13);
    *before = doc->m_vram;
    doc->m_bDiffusion = size % 2 == 0;
    quorvel::DibError why = quorvel::DibError::none;
    const bool imported = doc->ImportPackedDib(block, &why);
    if (block.LockCount() != 0) __builtin_trap();
    if (!imported && doc->m_vram != *before) __builtin_trap();
    if (!std::equal(before->begin() + quorvel::kPictureBytes, before->end(),
                    doc->m_vram.begin() + quorvel::kPictureBytes))
        __builtin_trap();
    return 0;
}
