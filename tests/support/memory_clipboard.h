#pragma once

#include <cstdint>
#include <map>

#include "platform/clipboard.h"

namespace quorvel {

// A clipboard held in this process, in the place of the desktop's. The switches play a clipboard
// that another program holds open or that refuses data.
class MemoryClipboard : public Clipboard {
public:
    bool Open() override;
    void Close() override;
    bool Empty() override;
    bool SetData(std::uint32_t format, GlobalMemory&& block) override;
    const GlobalMemory* GetData(std::uint32_t format) override;
    bool IsFormatAvailable(std::uint32_t format) const override;

    // Puts a block on the clipboard as another program would, open or not.
    void Offer(std::uint32_t format, GlobalMemory&& block);
    bool IsOpen() const { return m_open; }

    bool m_bRefuseOpen = false;
    bool m_bRefuseEmpty = false;
    bool m_bRefuseData = false;

private:
    std::map<std::uint32_t, GlobalMemory> m_data;
    bool m_open = false;
    bool m_bOwner = false;  // emptied by us since it was opened
};

}  // namespace quorvel
