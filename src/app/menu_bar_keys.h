#pragma once

class QMenuBar;

namespace quorvel {

// F10 as on Windows: the menu bar takes the keyboard with its first menu highlighted and none
// open; the arrow keys then move along the menus and Down or Enter opens one. Pressed again, or
// with the menu bar already active, it lets go.
void ToggleMenuBarKeyboard(QMenuBar& bar);

}  // namespace quorvel
