#include "support/memory_clipboard.h"

#include <utility>

namespace quorvel {

bool CMemoryClipboard::Open() {
    if (m_bOpen || m_bRefuseOpen) return false;
    m_bOpen = true;
    m_bOwner = false;
    return true;
}

void CMemoryClipboard::Close() {
    m_bOpen = false;
    m_bOwner = false;
}

bool CMemoryClipboard::Empty() {
    if (!m_bOpen || m_bRefuseEmpty) return false;
    m_data.clear();
    m_bOwner = true;
    return true;
}

bool CMemoryClipboard::SetData(std::uint32_t format, CGlobalMemory&& block) {
    if (!m_bOpen || !m_bOwner || m_bRefuseData || !block) return false;
    m_data[format] = std::move(block);
    return true;
}

const CGlobalMemory* CMemoryClipboard::GetData(std::uint32_t format) {
    if (!m_bOpen) return nullptr;
    auto it = m_data.find(format);
    return it == m_data.end() ? nullptr : &it->second;
}

bool CMemoryClipboard::IsFormatAvailable(std::uint32_t format) const {
    return m_data.find(format) != m_data.end();
}

void CMemoryClipboard::Offer(std::uint32_t format, CGlobalMemory&& block) {
    m_data[format] = std::move(block);
}

}  // namespace quorvel
