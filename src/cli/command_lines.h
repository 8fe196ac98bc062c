#pragma once

namespace quorvel::cli {

struct CommandLine;

// Each checks one command's files and option values, makes its request and runs it through the
// document; the exit status, after a usage error too.
int RunConvertLine(const CommandLine& line);
int RunExportLine(const CommandLine& line);
int RunInfoLine(const CommandLine& line);
int RunBootLine(const CommandLine& line);
int RunCompareLine(const CommandLine& line);

}  // namespace quorvel::cli
