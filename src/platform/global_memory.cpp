#include "platform/global_memory.h"

#include <algorithm>
#include <new>
#include <utility>

namespace quorvel {

struct CGlobalMemory::Block {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
    int lockCount = 0;
};

CGlobalLock::CGlobalLock(int* lockCount, std::span<std::uint8_t> bytes)
    : m_lockCount(lockCount), m_bytes(bytes) {
    ++*m_lockCount;
}

CGlobalLock::CGlobalLock(CGlobalLock&& other) noexcept
    : m_lockCount(std::exchange(other.m_lockCount, nullptr)),
      m_bytes(std::exchange(other.m_bytes, {})) {}

CGlobalLock& CGlobalLock::operator=(CGlobalLock&& other) noexcept {
    if (this != &other) {
        Unlock();
        m_lockCount = std::exchange(other.m_lockCount, nullptr);
        m_bytes = std::exchange(other.m_bytes, {});
    }
    return *this;
}

void CGlobalLock::Unlock() {
    if (m_lockCount != nullptr) --*m_lockCount;
    m_lockCount = nullptr;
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
    block->bytes.reset(new (std::nothrow) std::uint8_t[bytes]());
    if (!block->bytes) return memory;
    block->size = bytes;
    memory.m_block = std::move(block);
    return memory;
}

CGlobalMemory CGlobalMemory::FromBytes(std::span<const std::uint8_t> bytes) {
    CGlobalMemory memory = Alloc(bytes.size());
    if (memory) std::copy(bytes.begin(), bytes.end(), memory.m_block->bytes.get());
    return memory;
}

std::size_t CGlobalMemory::Size() const { return m_block ? m_block->size : 0; }

CGlobalLock CGlobalMemory::Lock() const {
    if (!m_block) return {};
    return CGlobalLock(&m_block->lockCount, {m_block->bytes.get(), m_block->size});
}

int CGlobalMemory::LockCount() const { return m_block ? m_block->lockCount : 0; }

void CGlobalMemory::Free() { m_block.reset(); }

}  // namespace quorvel
