#include <QWidget>

#include "view/desktop_clipboard.h"
#include "view/qt_clipboard.h"

namespace quorvel {

std::unique_ptr<CClipboard> MakeDesktopClipboard(QWidget&) {
    return std::make_unique<CQtClipboard>();
}

}  // namespace quorvel
