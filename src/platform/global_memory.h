#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace quorvel {

class GlobalMemoryLock;

// The largest block handed out; a larger request fails like an exhausted heap.
inline constexpr std::size_t kMaxGlobalMemoryBytes = std::size_t{1} << 30;

// A movable, zero-filled memory block with one owner; freed in its destructor. On Windows it is
// the kernel's global memory (an HGLOBAL), so that it can be handed to the clipboard as it stands.
class GlobalMemory {
public:
    GlobalMemory();
    ~GlobalMemory();
    GlobalMemory(GlobalMemory&& other) noexcept;
    GlobalMemory& operator=(GlobalMemory&& other) noexcept;
    GlobalMemory(const GlobalMemory&) = delete;
    GlobalMemory& operator=(const GlobalMemory&) = delete;

    // Zero-filled; empty (false) on failure or over kMaxGlobalMemoryBytes, never throws. A
    // zero-byte request gives an empty handle.
    static GlobalMemory Alloc(std::size_t bytes);
    // A new block holding a copy of bytes (what a clipboard offers); empty on failure.
    static GlobalMemory FromBytes(std::span<const std::uint8_t> bytes);

    explicit operator bool() const { return m_block != nullptr; }
    // What the platform reports, which may be more than was asked for; 0 for an empty handle.
    std::size_t Size() const;
    GlobalMemoryLock Lock() const;
    int LockCount() const;  // locks now held; a block is freed only when none is
    void Free();            // releases the block now; the handle becomes empty

private:
    friend class GlobalMemoryLock;
    friend struct GlobalHandle;  // the Windows handle underneath, for the clipboard
    struct Block;
    std::unique_ptr<Block> m_block;
};

// A lock on a global memory block: the block's bytes while it lives. data() of Bytes() is null when
// the lock failed (an empty handle). Unlocks in its destructor.
class GlobalMemoryLock {
public:
    GlobalMemoryLock() = default;
    ~GlobalMemoryLock() { Unlock(); }
    GlobalMemoryLock(GlobalMemoryLock&& other) noexcept;
    GlobalMemoryLock& operator=(GlobalMemoryLock&& other) noexcept;
    GlobalMemoryLock(const GlobalMemoryLock&) = delete;
    GlobalMemoryLock& operator=(const GlobalMemoryLock&) = delete;

    std::span<std::uint8_t> Bytes() const { return m_bytes; }
    explicit operator bool() const { return m_bytes.data() != nullptr; }
    void Unlock();

private:
    friend class GlobalMemory;
    GlobalMemoryLock(GlobalMemory::Block* block, std::span<std::uint8_t> bytes);

    GlobalMemory::Block* m_block = nullptr;
    std::span<std::uint8_t> m_bytes;
};

}  // namespace quorvel
