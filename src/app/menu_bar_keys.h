#pragma once

class QMainWindow;
class QMenuBar;

namespace quorvel {

// F10 as on Windows: the menu bar takes the keyboard with its first menu highlighted and none
// open; the arrow keys then move along the menus and Down or Enter opens one. Pressed again, or
// with the menu bar already active, it lets go.
void ToggleMenuBarKeyboard(QMenuBar& bar);

// Binds F10 in the frame to that, and shows the highlighted title of a menu bar that holds the
// keyboard, which Qt's own styles draw only while its menu is open.
void EnableMenuBarKeyboard(QMainWindow& frame);

}  // namespace quorvel
