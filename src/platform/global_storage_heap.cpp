#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/global_storage.h"

namespace quorvel::global_storage {

namespace {

// The size in front of the bytes, where the bytes keep the alignment the heap gives.
constexpr std::size_t kSizeBytes = alignof(std::max_align_t);
static_assert(kSizeBytes >= sizeof(std::size_t));

}  // namespace

void* Allocate(std::size_t bytes) {
    if (bytes > SIZE_MAX - kSizeBytes) return nullptr;
    void* handle = std::calloc(kSizeBytes + bytes, 1);
    if (handle != nullptr) std::memcpy(handle, &bytes, sizeof bytes);
    return handle;
}

void Release(void* handle) { std::free(handle); }

std::size_t Size(void* handle) {
    std::size_t bytes = 0;
    std::memcpy(&bytes, handle, sizeof bytes);
    return bytes;
}

std::uint8_t* Lock(void* handle) { return static_cast<std::uint8_t*>(handle) + kSizeBytes; }

void Unlock(void*) {}

}  // namespace quorvel::global_storage
