/*
 * Builds a failure's one-line message, with the file name escaped and a general reason where the
 * cause has no text.
 */
#include "cli/failure_text.h"

#include <ostream>

#include "cli/name_text.h"

namespace quorvel::cli {

std::string FailureText(const Failure& failure) {
    std::string reason = CauseText(failure, Language::english);
    if (reason.empty()) reason = "cannot be read";
    return "quorvel-cli: " + NameText(failure.path) + ": " + reason;
}

void ReportFailure(std::ostream& err, const Failure& failure) {
    err << FailureText(failure) << '\n';
}

// Works on a copy, so the caller's failure keeps its path.
Failure NamedFailure(const std::filesystem::path& file, Failure failure) {
    failure.path = file;
    return failure;
}

}  // namespace quorvel::cli
