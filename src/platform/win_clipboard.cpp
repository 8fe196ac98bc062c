/*
 * Wraps a clipboard session, with m_open and m_emptied recording how far it has got. GetData needs
 * only Open, while SetData also needs a successful Empty in the same session. Fetched blocks are
 * kept in m_fetched, but their handles belong to the clipboard, so they are dropped before it is
 * closed or emptied.
 */
#include "platform/win_clipboard.h"

#include "platform/windows_api.h"

#include <array>
#include <utility>

#include "platform/global_handle.h"

namespace quorvel {

namespace {

static_assert(kCfDib == CF_DIB);

// The picture files that the decoders read, by the names programs give them: Windows' own
// (browsers, Office) and the MIME types under which Qt and others offer them.
constexpr std::array<const wchar_t*, 7> kPictureFileNames{
    L"PNG", L"image/png", L"JFIF", L"image/jpeg", L"GIF", L"image/gif", L"image/webp"};

// Registered on first use. A name gives the same number in every program of the session; 0 marks a
// failed registration, which the loops over this array skip.
const std::array<UINT, kPictureFileNames.size()>& PictureFileFormats() {
    static const std::array<UINT, kPictureFileNames.size()> formats = [] {
        std::array<UINT, kPictureFileNames.size()> registered{};
        for (std::size_t i = 0; i < registered.size(); ++i)
            registered[i] = RegisterClipboardFormatW(kPictureFileNames[i]);
        return registered;
    }();
    return formats;
}

// The order of kPictureFileNames is the preference: with both PNG and GIF on offer, the PNG is
// taken. A format whose data cannot be had gives way to the next.
HANDLE PictureFileData() {
    for (const UINT format : PictureFileFormats())
        if (format != 0 && IsClipboardFormatAvailable(format))
            if (HANDLE data = GetClipboardData(format)) return data;
    return nullptr;
}

HANDLE PackedDibData() {
    if (HANDLE data = GetClipboardData(CF_DIB)) return data;
    return GetClipboardData(CF_DIBV5);
}

}  // namespace

WinClipboard::WinClipboard(std::function<void*()> window) : m_window(std::move(window)) {}

WinClipboard::~WinClipboard() {
    Close();
    if (m_ownWindow != nullptr) DestroyWindow(static_cast<HWND>(m_ownWindow));
}

// The callback is asked anew each time. Only when it gives no window is a message-only one made,
// from the system's STATIC class, and then kept until the destructor.
void* WinClipboard::Window() {
    if (m_window)
        if (void* window = m_window()) return window;
    if (m_ownWindow == nullptr)
        m_ownWindow = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
    return m_ownWindow;
}

bool WinClipboard::Open() {
    if (m_open) return false;
    void* window = Window();
    // EmptyClipboard makes this window the clipboard's owner; with a null window, SetClipboardData
    // would fail afterwards.
    if (window == nullptr || !OpenClipboard(static_cast<HWND>(window))) return false;
    m_open = true;
    m_emptied = false;
    return true;
}

void WinClipboard::Close() {
    if (!m_open) return;
    m_fetched.clear();
    CloseClipboard();
    m_open = false;
    m_emptied = false;
}

bool WinClipboard::Empty() {
    if (!m_open) return false;
    // The blocks fetched so far go with the content.
    m_fetched.clear();
    m_emptied = EmptyClipboard() != 0;
    return m_emptied;
}

bool WinClipboard::SetData(std::uint32_t format, GlobalMemory&& block) {
    if (!m_open || !m_emptied || format != kCfDib || !block || block.LockCount() != 0)
        return false;
    // On success the system owns the memory, so the block must let go of it or it would be freed
    // twice. On failure the caller still owns it.
    if (SetClipboardData(CF_DIB, GlobalHandle::Get(block)) == nullptr) return false;
    GlobalHandle::Disown(block);
    return true;
}

const GlobalMemory* WinClipboard::GetData(std::uint32_t format) {
    if (!m_open || (format != kCfDib && format != kCfPictureFile)) return nullptr;
    auto it = m_fetched.find(format);
    // Whatever the first fetch gives is kept, even nothing, so a format is asked for once until
    // Close or Empty clears the map. Pointers returned from here end with it too.
    if (it == m_fetched.end())
        it = m_fetched
                 .emplace(format, GlobalHandle::Borrow(format == kCfDib ? PackedDibData()
                                                                        : PictureFileData()))
                 .first;
    return it->second ? &it->second : nullptr;
}

bool WinClipboard::IsFormatAvailable(std::uint32_t format) const {
    // Works without Open, as Windows answers this query while the clipboard is closed.
    if (format == kCfDib)
        return IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_DIBV5);
    if (format == kCfPictureFile) {
        for (const UINT registered : PictureFileFormats())
            if (registered != 0 && IsClipboardFormatAvailable(registered)) return true;
    }
    return false;
}

}  // namespace quorvel
