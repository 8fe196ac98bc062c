/*
 * Reads the user SID from a process's access token and hands it on as plain bytes, so callers need
 * no Windows types. Both readers go through ReadTokenUser, which gives an empty array on failure;
 * comparing and printing go through Sid, which turns such an array into a null pointer. An unknown
 * user therefore equals nobody, not even another unknown one, and has no text.
 */
#include "app/process_user_win.h"

#include "platform/windows_api.h"
// After <windows.h>, which it needs.
#include <sddl.h>

#include <memory>

namespace quorvel {

namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

QByteArray ReadTokenUser(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
    const UniqueHandle owned(token);
    DWORD size = 0;
    // Called without a buffer this fails as expected and only reports the size needed.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size < sizeof(TOKEN_USER)) return {};
    QByteArray buffer(static_cast<qsizetype>(size), '\0');
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
    // The SID lies in the buffer behind a pointer into it; only its own bytes are kept.
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.constData())->User.Sid;
    if (sid == nullptr || !IsValidSid(sid)) return {};
    return QByteArray(static_cast<const char*>(sid), static_cast<qsizetype>(GetLengthSid(sid)));
}

// The result points into user's own bytes, so user must outlive it.
PSID Sid(const QByteArray& user) {
    // Revision, count and authority come before any sub-authority.
    if (user.size() < static_cast<qsizetype>(2 + sizeof(SID_IDENTIFIER_AUTHORITY))) return nullptr;
    const PSID sid = const_cast<char*>(user.constData());
    return IsValidSid(sid) && GetLengthSid(sid) == static_cast<DWORD>(user.size()) ? sid : nullptr;
}

}  // namespace

QByteArray ProcessUser(unsigned long processId) {
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return {};
    return ReadTokenUser(process.get());
}

// GetCurrentProcess gives a pseudo-handle, which needs no closing.
QByteArray CurrentProcessUser() { return ReadTokenUser(GetCurrentProcess()); }

bool IsSameUser(const QByteArray& a, const QByteArray& b) {
    const PSID first = Sid(a);
    const PSID second = Sid(b);
    return first != nullptr && second != nullptr && EqualSid(first, second);
}

QString UserSidText(const QByteArray& user) {
    const PSID sid = Sid(user);
    wchar_t* text = nullptr;
    if (sid == nullptr || !ConvertSidToStringSidW(sid, &text)) return {};
    const QString result = QString::fromWCharArray(text);
    // The conversion allocates the text with LocalAlloc, so it is freed here once copied.
    LocalFree(text);
    return result;
}

}  // namespace quorvel
