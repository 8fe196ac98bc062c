#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "platform/clipboard.h"

namespace quorvel {

// The Windows clipboard itself, its blocks the kernel's global memory (GlobalHandle). A packed DIB
// goes out as CF_DIB, the block handed over as it stands; the system offers it to other programs
// in its other bitmap forms. It comes in from CF_DIB or, where only that is offered, CF_DIBV5: a
// longer header of the same family, which the import reads. A picture file comes in from the
// names under which programs offer PNG, JPEG, GIF or WebP files (kCfPictureFile), PNG first.
class WinClipboard : public Clipboard {
public:
    // window gives the window (an HWND) that opens the clipboard, and so owns what this program
    // puts on it; without one, or while it gives none, a message-only window of this object's own.
    explicit WinClipboard(std::function<void*()> window = {});
    ~WinClipboard() override;
    WinClipboard(const WinClipboard&) = delete;
    WinClipboard& operator=(const WinClipboard&) = delete;

    bool Open() override;
    void Close() override;
    bool Empty() override;
    // kCfDib only, an unlocked block.
    bool SetData(std::uint32_t format, GlobalMemory&& block) override;
    // The clipboard's own block, never copied: sized and locked as the system gives it.
    const GlobalMemory* GetData(std::uint32_t format) override;
    bool IsFormatAvailable(std::uint32_t format) const override;

private:
    void* Window();

    std::function<void*()> m_window;
    void* m_ownWindow = nullptr;  // made on first need
    bool m_open = false;
    bool m_emptied = false;
    // The clipboard's blocks asked for since Open, by format; an empty one when there was none.
    std::map<std::uint32_t, GlobalMemory> m_fetched;
};

}  // namespace quorvel
