#pragma once

namespace quorvel {

// Loads Qt's own Japanese texts (the standard dialogs and buttons) from Qt's translations folder,
// once for the process. False when they are not installed; Qt's parts then stay English.
bool InstallQtTranslation();

}  // namespace quorvel
