/*
 * Keeps memory blocks by their handles and gives access to their bytes through locks. A
 * GlobalMemory points to a Block that holds the handle; each GlobalMemoryLock points to the same
 * Block, counts itself there and takes itself off in Unlock, so a lock must end before its block
 * is freed. GlobalHandle passes handles in and out, with the owned flag deciding whether the Block
 * releases its handle.
 */
#include "platform/global_memory.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/global_handle.h"
#include "platform/global_storage.h"

namespace quorvel {

struct GlobalMemory::Block {
    void* handle = nullptr;
    bool owned = true;
    int lockCount = 0;

    ~Block() {
        // The handle may be null here: Alloc drops its Block when Allocate fails.
        if (owned) global_storage::Release(handle);
    }
};

GlobalMemoryLock::GlobalMemoryLock(GlobalMemory::Block* block, std::span<std::uint8_t> bytes)
    : m_block(block), m_bytes(bytes) {
    ++m_block->lockCount;
}

GlobalMemoryLock::GlobalMemoryLock(GlobalMemoryLock&& other) noexcept
    : m_block(std::exchange(other.m_block, nullptr)), m_bytes(std::exchange(other.m_bytes, {})) {}

GlobalMemoryLock& GlobalMemoryLock::operator=(GlobalMemoryLock&& other) noexcept {
    // Without this test, assigning a lock to itself would unlock it.
    if (this != &other) {
        Unlock();
        m_block = std::exchange(other.m_block, nullptr);
        m_bytes = std::exchange(other.m_bytes, {});
    }
    return *this;
}

void GlobalMemoryLock::Unlock() {
    // A moved-from or already unlocked lock has no block, so the count drops just once for each
    // lock taken.
    if (m_block != nullptr) {
        --m_block->lockCount;
        global_storage::Unlock(m_block->handle);
    }
    m_block = nullptr;
    m_bytes = {};
}

GlobalMemory::GlobalMemory() = default;
GlobalMemory::~GlobalMemory() = default;
GlobalMemory::GlobalMemory(GlobalMemory&& other) noexcept = default;
GlobalMemory& GlobalMemory::operator=(GlobalMemory&& other) noexcept = default;

GlobalMemory GlobalMemory::Alloc(std::size_t bytes) {
    GlobalMemory memory;
    if (bytes == 0 || bytes > kMaxGlobalMemoryBytes) return memory;
    std::unique_ptr<Block> block(new (std::nothrow) Block);
    if (!block) return memory;
    block->handle = global_storage::Allocate(bytes);
    if (block->handle == nullptr) return memory;
    memory.m_block = std::move(block);
    return memory;
}

GlobalMemory GlobalMemory::FromBytes(std::span<const std::uint8_t> bytes) {
    GlobalMemory memory = Alloc(bytes.size());
    if (!memory) return memory;
    // The lock's pointer stays good when memory is moved out on return, since the Block itself
    // keeps its address.
    const GlobalMemoryLock lock = memory.Lock();
    if (!lock) return {};
    std::copy(bytes.begin(), bytes.end(), lock.Bytes().begin());
    return memory;
}

std::size_t GlobalMemory::Size() const {
    return m_block ? global_storage::Size(m_block->handle) : 0;
}

GlobalMemoryLock GlobalMemory::Lock() const {
    if (!m_block) return {};
    std::uint8_t* bytes = global_storage::Lock(m_block->handle);
    if (bytes == nullptr) return {};
    return GlobalMemoryLock(m_block.get(), {bytes, global_storage::Size(m_block->handle)});
}

int GlobalMemory::LockCount() const { return m_block ? m_block->lockCount : 0; }

void GlobalMemory::Free() { m_block.reset(); }

void* GlobalHandle::Get(const GlobalMemory& block) {
    return block.m_block ? block.m_block->handle : nullptr;
}

void GlobalHandle::Disown(GlobalMemory& block) {
    // Cleared before the reset, or ~Block would release a handle that now belongs to another.
    if (block.m_block) block.m_block->owned = false;
    block.m_block.reset();
}

GlobalMemory GlobalHandle::Borrow(void* handle) {
    GlobalMemory memory;
    if (handle == nullptr) return memory;
    std::unique_ptr<GlobalMemory::Block> block(new (std::nothrow) GlobalMemory::Block);
    // An empty result stands for a failed allocation as well as for a null handle; the handle is
    // left untouched.
    if (!block) return memory;
    block->handle = handle;
    block->owned = false;
    memory.m_block = std::move(block);
    return memory;
}

}  // namespace quorvel
