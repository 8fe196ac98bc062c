/*
 * Forwards each storage call to the Win32 global heap, asking for movable, zeroed blocks, whose
 * bytes have a usable address only while locked.
 */
#include "platform/windows_api.h"

#include "platform/global_storage.h"

namespace quorvel::global_storage {

void* Allocate(std::size_t bytes) { return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes); }

void Release(void* handle) { GlobalFree(handle); }

std::size_t Size(void* handle) { return GlobalSize(handle); }

std::uint8_t* Lock(void* handle) { return static_cast<std::uint8_t*>(GlobalLock(handle)); }

void Unlock(void* handle) { GlobalUnlock(handle); }

}  // namespace quorvel::global_storage
