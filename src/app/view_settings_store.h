#pragma once

class QSettings;

namespace quorvel {

class CQuorvelView;

// The view's one kept setting, the monitor's proportions, in the program's "Settings" group:
// read into the view now, written whenever the view switches it.
void KeepViewSettings(QSettings& settings, CQuorvelView& view);

}  // namespace quorvel
