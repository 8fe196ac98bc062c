#include <QGuiApplication>
#include <QWidget>

#include "platform/win_clipboard.h"
#include "view/desktop_clipboard.h"
#include "view/qt_clipboard.h"

namespace quorvel {

// Only on Windows' own desktop is Qt's clipboard the system's; Qt's offscreen platform, which the
// window tests use, keeps one of its own in the process.
std::unique_ptr<Clipboard> MakeDesktopClipboard(QWidget& view) {
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        return std::make_unique<QtClipboard>();
    return std::make_unique<WinClipboard>(
        [&view] { return reinterpret_cast<void*>(view.window()->winId()); });
}

}  // namespace quorvel
