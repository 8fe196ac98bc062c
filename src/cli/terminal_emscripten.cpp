#include "cli/terminal.h"

#include <emscripten/emscripten.h>

namespace quorvel::cli {

// Under node the runtime's isatty says yes for every standard stream; node itself knows.
bool StandardErrorIsTerminal() {
    return EM_ASM_INT({ return typeof process == 'object' && process.stderr.isTTY ? 1 : 0; }) != 0;
}

}  // namespace quorvel::cli
