#pragma once

#include "platform/global_memory.h"

namespace quorvel {

// The handle under a block, on Windows the kernel's HGLOBAL (as void*, so that no caller needs
// <windows.h>): what the clipboard hand-over passes to the system and takes from it.
struct GlobalHandle {
    // Null for an empty block.
    static void* Get(const GlobalMemory& block);
    // The handle has become another's (the clipboard's): the block lets go of it, unfreed, and
    // is left empty.
    static void Disown(GlobalMemory& block);
    // A block over a handle that another owns (the clipboard's data): sized, locked and unlocked
    // like any, never freed through it. Empty for a null handle.
    static GlobalMemory Borrow(void* handle);
};

}  // namespace quorvel
