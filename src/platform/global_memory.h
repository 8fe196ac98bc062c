#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace quorvel {

class CGlobalMemory;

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
    CGlobalLock(int* lockCount, std::span<std::uint8_t> bytes);

    int* m_lockCount = nullptr;
    std::span<std::uint8_t> m_bytes;
};

// The largest block handed out; a larger request fails like an exhausted heap.
inline constexpr std::size_t kMaxGlobalMemoryBytes = std::size_t{1} << 30;

// A movable, zero-filled memory block with one owner; freed in its destructor.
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
    std::size_t Size() const;  // 0 for an empty handle
    CGlobalLock Lock() const;
    int LockCount() const;  // locks now held; a block is freed only when none is
    void Free();            // releases the block now; the handle becomes empty

private:
    struct Block;
    std::unique_ptr<Block> m_block;
};

}  // namespace quorvel
