#pragma once

#include <cstddef>
#include <cstdint>

// Where GlobalMemory's blocks live, one file per platform: the kernel's global memory on
// Windows, the heap elsewhere. A handle is what Allocate gave, or on Windows any HGLOBAL.
namespace quorvel::global_storage {

// Movable and zero-filled; null on failure.
void* Allocate(std::size_t bytes);
void Release(void* handle);
std::size_t Size(void* handle);
// Null on failure; each successful Lock is matched by one Unlock.
std::uint8_t* Lock(void* handle);
void Unlock(void* handle);

}  // namespace quorvel::global_storage
