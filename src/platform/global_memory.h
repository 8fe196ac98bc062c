#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace quorvel {

class CGlobalLock;

// The largest block handed out; a larger request fails like an exhausted heap.
inline constexpr std::size_t kMaxGlobalMemoryBytes = std::size_t{1} << 30;

// A movable, zero-filled memory block with one owner; freed in its destructor. On Windows it is
// the kernel's global memory (an HGLOBAL), so that it can be handed to the clipboard as it stands.
class CGlobalMemory {
public:
    CGlobalMemory();
    ~CGlobalMemory();
    CGlobalMemory(CGlobalMemory&& other) noexcept;
    CGlobalMemory& operator=(CGlobalMemory&& other) noexcept;
    CGlobalMemory(const CGlobalMemory&) = delete;
    CGlobalMemory& operator=(const CGlobalMemory&) = delete;

    // Zero-filled; empty (false) on failure or over kMaxGlobalMemoryBytes, never throws. A
    // zero-byte request gives an empty handle.
    static CGlobalMemory Alloc(std::size_t bytes);
    // A new block holding a copy of bytes (what a clipboard offers); empty on failure.
    static CGlobalMemory FromBytes(std::span<const std::uint8_t> bytes);

    explicit operator bool() const { return m_block != nullptr; }
    // What the platform reports, which may be more than was asked for; 0 for an empty handle.
    std::size_t Size() const;
    CGlobalLock Lock() const;
    int LockCount() const;  // locks now held; a block is freed only when none is
    void Free();            // releases the block now; the handle becomes empty

private:
    friend class CGlobalLock;
    friend struct GlobalHandle;  // the Windows handle underneath, for the clipboard
    struct Block;
    std::unique_ptr<Block> m_block;
};

// A lock on a global memory block: the block's bytes while it lives. data() of Bytes() is null when
// the lock failed (an empty handle). Unlocks in its destructor.
class CGlobalLock {
public:
    CGlobalLock() = default;
    ~CGlobalLock() { Unlock(); }
    CGlobalLock(CGlobalLock&& other) noexcept;
    CGlobalLock& operator=(CGlobalLock&& other) noexcept;
    CGlobalLock(const CGlobalLock&) = delete;
    CGlobalLock& operator=(const CGlobalLock&) = delete;

    std::span<std::uint8_t> Bytes() const { return m_bytes; }
    explicit operator bool() const { return m_bytes.data() != nullptr; }
    void Unlock();

private:
    friend class CGlobalMemory;
    CGlobalLock(CGlobalMemory::Block* block, std::span<std::uint8_t> bytes);

    CGlobalMemory::Block* m_block = nullptr;
    std::span<std::uint8_t> m_bytes;
};

}  // namespace quorvel
