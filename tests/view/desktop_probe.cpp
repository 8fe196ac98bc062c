// Drives a program's window and reads the Windows clipboard as another program of the session
// would, for scripts/check-windows-install.sh: keys typed into a window found by its title, and
// the clipboard's CF_DIB emptied, written to a file or filled from one.
//
//   desktop_probe keys TITLE CHORD...   e.g. ctrl+c: each chord typed into the window
//   desktop_probe empty                 the clipboard holds nothing
//   desktop_probe read-dib FILE         waits (up to 60 s) for CF_DIB and writes its whole block
//   desktop_probe put-dib FILE          the file's bytes alone, as CF_DIB
//
// Exit status 0 on success, 1 with a line on the standard error otherwise.
#include <windows.h>

#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWaitSteps = 600;
constexpr DWORD kWaitStepMs = 100;

int Fail(const char* what) {
    std::fprintf(stderr, "desktop_probe: %s (error %lu)\n", what, GetLastError());
    return 1;
}

// The clipboard, opened by this program's own window, for one scope.
class OpenedClipboard {
public:
    OpenedClipboard()
        : m_window(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr)) {
        // Another program may hold it open for a moment.
        for (int i = 0; i < kWaitSteps && !m_open; ++i) {
            m_open = m_window != nullptr && OpenClipboard(m_window);
            if (!m_open) Sleep(kWaitStepMs);
        }
    }
    ~OpenedClipboard() {
        if (m_open) CloseClipboard();
        if (m_window != nullptr) DestroyWindow(m_window);
    }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;

    explicit operator bool() const { return m_open; }

private:
    HWND m_window;
    bool m_open = false;
};

void AddKey(std::vector<INPUT>& inputs, WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
}

// "ctrl+c", "ctrl+shift+s": the modifiers down, the key pressed, the modifiers up.
bool TypeChord(const std::wstring& chord) {
    std::vector<WORD> keys;
    std::size_t start = 0;
    while (start <= chord.size()) {
        std::size_t end = chord.find(L'+', start);
        if (end == std::wstring::npos) end = chord.size();
        const std::wstring name = chord.substr(start, end - start);
        if (name == L"ctrl")
            keys.push_back(VK_CONTROL);
        else if (name == L"shift")
            keys.push_back(VK_SHIFT);
        else if (name.size() == 1 && std::iswalnum(name[0]))
            keys.push_back(static_cast<WORD>(std::towupper(name[0])));
        else
            return false;
        start = end + 1;
    }
    std::vector<INPUT> inputs;
    for (WORD key : keys) AddKey(inputs, key, false);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) AddKey(inputs, *key, true);
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) ==
           inputs.size();
}

int Keys(const wchar_t* title, int count, wchar_t** chords) {
    HWND window = nullptr;
    for (int i = 0; i < kWaitSteps && window == nullptr; ++i) {
        window = FindWindowW(nullptr, title);
        if (window == nullptr) Sleep(kWaitStepMs);
    }
    if (window == nullptr) return Fail("no window of that title");
    for (int i = 0; i < kWaitSteps && GetForegroundWindow() != window; ++i) {
        SetForegroundWindow(window);
        Sleep(kWaitStepMs);
    }
    if (GetForegroundWindow() != window) return Fail("the window does not come to the front");
    for (int i = 0; i < count; ++i) {
        if (!TypeChord(chords[i])) return Fail("a key could not be typed");
        // Each chord is handled before the next, as a person would type them.
        Sleep(500);
    }
    return 0;
}

int Empty() {
    const OpenedClipboard open;
    if (!open) return Fail("the clipboard does not open");
    return EmptyClipboard() ? 0 : Fail("the clipboard is not emptied");
}

int ReadDib(const wchar_t* path) {
    for (int i = 0; i < kWaitSteps && !IsClipboardFormatAvailable(CF_DIB); ++i) Sleep(kWaitStepMs);
    const OpenedClipboard open;
    if (!open) return Fail("the clipboard does not open");
    HANDLE block = GetClipboardData(CF_DIB);
    if (block == nullptr) return Fail("no CF_DIB on the clipboard");
    const SIZE_T size = GlobalSize(block);
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    if (bytes == nullptr) return Fail("the CF_DIB block does not lock");
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out.write(bytes, static_cast<std::streamsize>(size));
    GlobalUnlock(block);
    return out.good() ? 0 : Fail("the file is not written");
}

int PutDib(const wchar_t* path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    std::vector<char> bytes(error ? 0 : size);
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (bytes.empty() || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        return Fail("the file is not read");
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    void* memory = block != nullptr ? GlobalLock(block) : nullptr;
    if (memory == nullptr) return Fail("no global memory");
    std::copy(bytes.begin(), bytes.end(), static_cast<char*>(memory));
    GlobalUnlock(block);
    const OpenedClipboard open;
    if (!open || !EmptyClipboard() || SetClipboardData(CF_DIB, block) == nullptr) {
        GlobalFree(block);
        return Fail("the clipboard does not take the block");
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"keys" && argc > 3) return Keys(argv[2], argc - 3, argv + 3);
    if (command == L"empty" && argc == 2) return Empty();
    if (command == L"read-dib" && argc == 3) return ReadDib(argv[2]);
    if (command == L"put-dib" && argc == 3) return PutDib(argv[2]);
    std::fprintf(stderr,
                 "usage: desktop_probe keys TITLE CHORD... | empty | read-dib FILE | "
                 "put-dib FILE\n");
    return 2;
}
