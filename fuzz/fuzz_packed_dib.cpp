#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "doc/quorvel_doc.h"
#include "fuzz_limits.h"
#include "platform/global_memory.h"

namespace {

// One document for every run, and a copy of its image as the last run left it. The image is
// compared with memcmp, outside the coverage instrumentation, so that a run costs what the
// import costs and not a walk over 131072 bytes.
struct State {
    State() {
        for (std::size_t i = 0; i < doc.m_vram.size(); ++i)
            doc.m_vram[i] = static_cast<std::uint8_t>(i * 13);
        before = doc.m_vram;
    }
    quorvel::CQuorvelDoc doc;
    quorvel::VramImage before;
};

bool Same(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

// The bytes as a packed DIB on the clipboard, imported with diffusion for even sizes and without
// for odd ones. A refused block leaves the whole image alone, an accepted one never touches the
// spare bytes, and the block is always unlocked again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto state = std::make_unique<State>();
    quorvel::CQuorvelDoc& doc = state->doc;
    const quorvel::GlobalMemory block =
        quorvel::GlobalMemory::FromBytes(std::span<const std::uint8_t>(data, size));
    doc.m_bDiffusion = size % 2 == 0;
    quorvel::Failure why;
    const bool imported = doc.ImportPackedDib(block, &why);
    if (block.LockCount() != 0) __builtin_trap();
    const auto spare = [](const quorvel::VramImage& image) {
        return std::span(image).subspan(quorvel::kPictureBytes);
    };
    if (!imported) {
        if (!Same(doc.m_vram, state->before)) __builtin_trap();
        return 0;
    }
    if (!Same(spare(doc.m_vram), spare(state->before))) __builtin_trap();
    std::memcpy(state->before.data(), doc.m_vram.data(), quorvel::kPictureBytes);
    return 0;
}
