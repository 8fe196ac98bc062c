#include "cli/failure_text.h"

#include <ostream>

#include "cli/name_text.h"
#include "doc/quorvel_doc.h"

namespace quorvel::cli {

std::string FailureText(const Failure& failure) {
    std::string reason = CauseText(failure, Language::english);
    if (reason.empty()) reason = "cannot be read";
    return "quorvel-cli: " + NameText(failure.path) + ": " + reason;
}

void ReportFailure(std::ostream& err, const Failure& failure) {
    err << FailureText(failure) << '\n';
}

Failure RamFileFailure(const std::filesystem::path& file, const RamFileError& why) {
    if (why.kind == RamFileError::Kind::tooShort)
        return DetailFailure(Failure::Kind::formatError, file,
                             "not a RAM file: holds " + std::to_string(why.bytesRead) +
                                 " bytes, needs " + std::to_string(kVramImageBytes));
    return FileFailure(file, why.fileCause);
}

Failure NamedFailure(const std::filesystem::path& file, Failure failure) {
    failure.path = file;
    return failure;
}

}  // namespace quorvel::cli
