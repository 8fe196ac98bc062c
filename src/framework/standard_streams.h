#pragma once

namespace quorvel {

// Opens each of the standard descriptors 0, 1 and 2 that the program was started without on the
// null device, so that no file opened later takes its number and receives what is meant for that
// stream. Each is opened for the other direction, so that using it fails as using the closed one
// would have, and is reported where the program checks its output. For the start of a program,
// before anything opens a file; false when one could not be opened.
bool OpenClosedStandardStreams();

}  // namespace quorvel
