/*
 * Imitates the system clipboard in memory, with switches that make single steps fail. Open clears
 * ownership, Empty claims it, and SetData requires it.
 */
#include "support/memory_clipboard.h"

#include <utility>

namespace quorvel {

bool MemoryClipboard::Open() {
    // A refused open leaves the current holder's state untouched.
    if (m_open || m_bRefuseOpen) return false;
    m_open = true;
    m_bOwner = false;
    return true;
}

void MemoryClipboard::Close() {
    m_open = false;
    m_bOwner = false;
}

bool MemoryClipboard::Empty() {
    if (!m_open || m_bRefuseEmpty) return false;
    m_data.clear();
    m_bOwner = true;
    return true;
}

bool MemoryClipboard::SetData(std::uint32_t format, GlobalMemory&& block) {
    // Returning before the move leaves the block with the caller.
    if (!m_open || !m_bOwner || m_bRefuseData || !block) return false;
    m_data[format] = std::move(block);
    return true;
}

const GlobalMemory* MemoryClipboard::GetData(std::uint32_t format) {
    if (!m_open) return nullptr;
    auto it = m_data.find(format);
    // The pointer is good only until Empty clears the map.
    return it == m_data.end() ? nullptr : &it->second;
}

bool MemoryClipboard::IsFormatAvailable(std::uint32_t format) const {
    return m_data.find(format) != m_data.end();
}

void MemoryClipboard::Offer(std::uint32_t format, GlobalMemory&& block) {
    m_data[format] = std::move(block);
}

}  // namespace quorvel
