#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "framework/document.h"
#include "platform/dib_error.h"

namespace quorvel {
struct RamFileError;
}

namespace quorvel::cli {

// The one line every command prints for a failure, "quorvel-cli: FILE: REASON": the reason is the
// file-system cause's text when there is a cause, else the detail.
std::string FailureText(const DocumentFailure& failure);
void ReportFailure(std::ostream& err, const DocumentFailure& failure);

// The failures the document and the framework tell in their other forms, each naming the file as
// the command line gave it.
DocumentFailure FileFailure(const std::filesystem::path& file, CFileException::Cause cause);
DocumentFailure DetailFailure(DocumentFailure::Kind kind, const std::filesystem::path& file,
                              std::string detail);
DocumentFailure PictureFailure(const std::filesystem::path& file, DibError why,
                               CFileException::Cause cause);
DocumentFailure RamFileFailure(const std::filesystem::path& file, const RamFileError& why);
// The document's own failure names the file it opened or saved, which may be the full or the
// resolved path.
DocumentFailure NamedFailure(const std::filesystem::path& file, DocumentFailure failure);

}  // namespace quorvel::cli
