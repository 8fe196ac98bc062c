/*
 * Asks isatty about stderr's own descriptor, so redirecting standard output does not matter.
 */
#include "cli/terminal.h"

#include <unistd.h>

#include <cstdio>

namespace quorvel::cli {

bool StandardErrorIsTerminal() { return isatty(fileno(stderr)) != 0; }

}  // namespace quorvel::cli
