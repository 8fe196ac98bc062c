#pragma once

#include <memory>

#include "platform/clipboard.h"

class QWidget;

namespace quorvel {

// The clipboard of the desktop the program runs on, opened with the window of view.
std::unique_ptr<Clipboard> MakeDesktopClipboard(QWidget& view);

}  // namespace quorvel
