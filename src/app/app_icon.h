#pragma once

#include <QIcon>

namespace quorvel {

// Makes the images of app/res available under ":/res/".
void LoadAppResources();

// The program's icon, drawn at 32 by 32 and 16 by 16.
QIcon AppIcon();

}  // namespace quorvel
