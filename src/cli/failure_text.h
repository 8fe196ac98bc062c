#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "framework/document.h"

namespace quorvel::cli {

// The one line every command prints for a failure, "quorvel-cli: FILE: REASON": the reason is the
// failure's cause in English as CauseText tells it.
std::string FailureText(const Failure& failure);
void ReportFailure(std::ostream& err, const Failure& failure);

// The document's own failure names the file it opened or saved, which may be the full or the
// resolved path.
Failure NamedFailure(const std::filesystem::path& file, Failure failure);

}  // namespace quorvel::cli
