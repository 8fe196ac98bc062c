/*
 * Passes the arguments and the standard streams through without any conversion.
 */
#include "cli/console.h"

namespace quorvel::cli {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void PrepareStandardStreams() {}

}  // namespace quorvel::cli
