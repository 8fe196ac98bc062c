/*
 * Makes the desktop's clipboard a QtClipboard, which needs no window, so the view goes unused.
 */
#include <QWidget>

#include "view/desktop_clipboard.h"
#include "view/qt_clipboard.h"

namespace quorvel {

std::unique_ptr<Clipboard> MakeDesktopClipboard(QWidget&) {
    return std::make_unique<QtClipboard>();
}

}  // namespace quorvel
