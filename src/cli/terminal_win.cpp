/*
 * Asks the C runtime about stderr's own descriptor, so redirecting standard output does not
 * matter.
 */
#include "cli/terminal.h"

#include <io.h>

#include <cstdio>

namespace quorvel::cli {

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

}  // namespace quorvel::cli
