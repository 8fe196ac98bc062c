#pragma once

// <windows.h> for every Windows file of the tree: without its min and max macros, which would
// take the place of std::min and std::max, and without the parts of it that nothing here uses.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
