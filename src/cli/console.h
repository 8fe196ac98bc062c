#pragma once

#include <string>
#include <vector>

namespace quorvel::cli {

// The program's arguments, the program's name first, as UTF-8 whatever the system passes.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Makes the standard streams carry the program's bytes as they are (UTF-8 text with line feeds)
// and a console show them as UTF-8.
void PrepareStandardStreams();

}  // namespace quorvel::cli
