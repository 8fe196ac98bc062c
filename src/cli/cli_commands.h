#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>

#include "convert/conversion_settings.h"

namespace quorvel {
class CQuorvelDoc;
}

namespace quorvel::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitBadInput = 1;
inline constexpr int kExitUsage = 2;

struct ConvertRequest {
    std::filesystem::path input;
    std::filesystem::path output;
    bool diffusion = true;          // for a BMP input
    bool noClobber = false;         // refuse to replace an existing output
    bool report = false;            // print the quality readout of a BMP input's result on out
    ConversionSettings settings{};  // for a picture input
};

struct ExportRequest {
    std::filesystem::path input;
    std::filesystem::path output;
};

// Each runs one command through the document and returns the exit status; a failure writes one
// line naming the file and the reason to err and leaves no output file behind.
int RunConvert(const ConvertRequest& request, std::ostream& out, std::ostream& err);
int RunExport(const ExportRequest& request, std::ostream& err);
int RunInfo(const std::filesystem::path& input, std::ostream& out, std::ostream& err);
// Prints how close converted (a disk image, RAM file or BMP file) is to the original picture,
// fitted as the settings' framing fits it.
int RunCompare(const std::filesystem::path& original, const std::filesystem::path& converted,
               const ConversionSettings& settings, std::ostream& out, std::ostream& err);

// Loads a converted picture into doc by the file's extension: a disk image through the document's
// open, a RAM file as it is, a BMP file as the import reads it with the doc's diffusion switch;
// false after reporting why.
bool LoadPicture(const std::filesystem::path& file, CQuorvelDoc& doc, std::ostream& err);
// Loads the disk image held in bytes, read from the file name, as the document opens one; false
// after reporting why not.
bool LoadDiskBytes(const std::filesystem::path& name, std::span<const std::uint8_t> bytes,
                   CQuorvelDoc& doc, std::ostream& err);
// The same for what convert reads: a RAM file, or any other file as a BMP file.
bool LoadSourcePicture(const std::filesystem::path& file, CQuorvelDoc& doc, std::ostream& err);

// Lower-case extension with its dot, e.g. ".d88".
std::string LowerExtension(const std::filesystem::path& path);

}  // namespace quorvel::cli
