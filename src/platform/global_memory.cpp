#include "platform/global_memory.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/global_handle.h"
#include "platform/global_storage.h"

namespace quorvel {

struct CGlobalMemory::Block {
    void* handle = nullptr;
    bool owned = true;
    int lockCount = 0;

    ~Block() {
        if (owned) global_storage::Release(handle);
    }
};

CGlobalLock::CGlobalLock(CGlobalMemory::Block* block, std::span<std::uint8_t> bytes)
    : m_block(block), m_bytes(bytes) {
    ++m_block->lockCount;
}

CGlobalLock::CGlobalLock(CGlobalLock&& other) noexcept
    : m_block(std::exchange(other.m_block, nullptr)), m_bytes(std::exchange(other.m_bytes, {})) {}

CGlobalLock& CGlobalLock::operator=(CGlobalLock&& other) noexcept {
    if (this != &other) {
        Unlock();
        m_block = std::exchange(other.m_block, nullptr);
        m_bytes = std::exchange(other.m_bytes, {});
    }
    return *this;
}

void CGlobalLock::Unlock() {
    if (m_block != nullptr) {
        --m_block->lockCount;
        global_storage::Unlock(m_block->handle);
    }
    m_block = nullptr;
    m_bytes = {};
}

CGlobalMemory::CGlobalMemory() = default;
CGlobalMemory::~CGlobalMemory() = default;
CGlobalMemory::CGlobalMemory(CGlobalMemory&& other) noexcept = default;
CGlobalMemory& CGlobalMemory::operator=(CGlobalMemory&& other) noexcept = default;

CGlobalMemory CGlobalMemory::Alloc(std::size_t bytes) {
    CGlobalMemory memory;
    if (bytes == 0 || bytes > kMaxGlobalMemoryBytes) return memory;
    std::unique_ptr<Block> block(new (std::nothrow) Block);
    if (!block) return memory;
    block->handle = global_storage::Allocate(bytes);
    if (block->handle == nullptr) return memory;
    memory.m_block = std::move(block);
    return memory;
}

CGlobalMemory CGlobalMemory::FromBytes(std::span<const std::uint8_t> bytes) {
    CGlobalMemory memory = Alloc(bytes.size());
    if (!memory) return memory;
    const CGlobalLock lock = memory.Lock();
    if (!lock) return {};
    std::copy(bytes.begin(), bytes.end(), lock.Bytes().begin());
    return memory;
}

std::size_t CGlobalMemory::Size() const {
    return m_block ? global_storage::Size(m_block->handle) : 0;
}

CGlobalLock CGlobalMemory::Lock() const {
    if (!m_block) return {};
    std::uint8_t* bytes = global_storage::Lock(m_block->handle);
    if (bytes == nullptr) return {};
    return CGlobalLock(m_block.get(), {bytes, global_storage::Size(m_block->handle)});
}

int CGlobalMemory::LockCount() const { return m_block ? m_block->lockCount : 0; }

void CGlobalMemory::Free() { m_block.reset(); }

void* GlobalHandle::Get(const CGlobalMemory& block) {
    return block.m_block ? block.m_block->handle : nullptr;
}

void GlobalHandle::Disown(CGlobalMemory& block) {
    if (block.m_block) block.m_block->owned = false;
    block.m_block.reset();
}

CGlobalMemory GlobalHandle::Borrow(void* handle) {
    CGlobalMemory memory;
    if (handle == nullptr) return memory;
    std::unique_ptr<CGlobalMemory::Block> block(new (std::nothrow) CGlobalMemory::Block);
    if (!block) return memory;
    block->handle = handle;
    block->owned = false;
    memory.m_block = std::move(block);
    return memory;
}

}  // namespace quorvel
