#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "doc/conversion_settings.h"

namespace quorvel::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitBadInput = 1;
inline constexpr int kExitUsage = 2;

struct ConvertRequest {
    std::filesystem::path input;
    std::filesystem::path output;
    bool diffusion = true;          // for a BMP input
    ConversionSettings settings{};  // for a BMP input
};

struct ExportRequest {
    std::filesystem::path input;
    std::filesystem::path output;
};

// Each runs one command through the document and returns the exit status; a failure writes one
// line naming the file and the reason to err and leaves no output file behind.
int RunConvert(const ConvertRequest& request, std::ostream& err);
int RunExport(const ExportRequest& request, std::ostream& err);
int RunInfo(const std::filesystem::path& input, std::ostream& out, std::ostream& err);

// Writes out what the program printed; when that fails, reports it on err and returns
// kExitBadInput instead of a successful status.
int FinishStandardOutput(int status, std::ostream& err);

// Lower-case extension with its dot, e.g. ".d88".
std::string LowerExtension(const std::filesystem::path& path);

}  // namespace quorvel::cli
