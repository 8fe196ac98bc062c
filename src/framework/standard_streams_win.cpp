#include "framework/standard_streams.h"

namespace quorvel {

// The C runtime keeps descriptors 0, 1 and 2 for the standard streams even when the program has
// no console, and never gives them to a file it opens.
bool OpenClosedStandardStreams() { return true; }

}  // namespace quorvel
