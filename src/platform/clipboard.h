#pragma once

#include <cstdint>

#include "platform/global_memory.h"

namespace quorvel {

// The clipboard's device-independent bitmap format: a packed DIB in one block.
inline constexpr std::uint32_t kCfDib = 8;
// A picture file's bytes as another program offers them (PNG, JPEG, GIF or WebP), to be read by
// its content. Beyond the range of the desktop's own format numbers; a back end maps it onto the
// names under which the desktop offers such files.
inline constexpr std::uint32_t kCfPictureFile = 0x10000;

// The clipboard hand-over. Everything between Open and Close sees one unchanging clipboard.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    virtual bool Open() = 0;
    virtual void Close() = 0;
    // Drops the content so that this program may put its own; open only.
    virtual bool Empty() = 0;
    // Once accepted (true) the block belongs to the clipboard and block is left empty; on false
    // block is untouched and still the caller's. Open and emptied by this program only.
    virtual bool SetData(std::uint32_t format, GlobalMemory&& block) = 0;
    // The clipboard's own block, valid until Close; null when there is none or it is not open.
    virtual const GlobalMemory* GetData(std::uint32_t format) = 0;
    virtual bool IsFormatAvailable(std::uint32_t format) const = 0;
};

// Holds the clipboard open for one scope.
class ClipboardOpen {
public:
    explicit ClipboardOpen(Clipboard& clipboard)
        : m_clipboard(clipboard), m_open(clipboard.Open()) {}
    ~ClipboardOpen() {
        if (m_open) m_clipboard.Close();
    }
    ClipboardOpen(const ClipboardOpen&) = delete;
    ClipboardOpen& operator=(const ClipboardOpen&) = delete;

    explicit operator bool() const { return m_open; }

private:
    Clipboard& m_clipboard;
    bool m_open;
};

}  // namespace quorvel
