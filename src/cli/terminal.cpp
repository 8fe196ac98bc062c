#include "cli/terminal.h"

#ifdef _WIN32
#include <io.h>
#elif defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#else
#include <unistd.h>
#endif

#include <cstdio>

namespace quorvel::cli {

bool StandardErrorIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#elif defined(__EMSCRIPTEN__)
    // Under node the runtime's isatty says yes for every standard stream; node itself knows.
    return EM_ASM_INT({ return typeof process == 'object' && process.stderr.isTTY ? 1 : 0; }) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

}  // namespace quorvel::cli
