#pragma once

#include <QString>

class QMainWindow;
class QToolBar;

namespace quorvel {

// Makes the bar, while it floats, a small window of its own with a caption, the close button and
// a menu whose one item, "非表示(&H)", hides it, as closing does; a double click on the bar
// docks it at the top of the frame again. Qt's own floating bar is a bare strip.
void GiveFloatingCaption(QMainWindow& frame, QToolBar& bar, const QString& caption);

}  // namespace quorvel
