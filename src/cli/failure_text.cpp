#include "cli/failure_text.h"

#include <ostream>

#include "cli/name_text.h"
#include "doc/quorvel_doc.h"
#include "platform/pixel_limit.h"

namespace quorvel::cli {

std::string FailureText(const DocumentFailure& failure) {
    std::string reason = failure.fileCause != CFileException::none
                             ? CFileException::Reason(failure.fileCause)
                             : failure.detail;
    if (reason.empty()) reason = "cannot be read";
    return "quorvel-cli: " + NameText(failure.path) + ": " + reason;
}

void ReportFailure(std::ostream& err, const DocumentFailure& failure) {
    err << FailureText(failure) << '\n';
}

DocumentFailure FileFailure(const std::filesystem::path& file, CFileException::Cause cause) {
    return {DocumentFailure::Kind::fileError, cause, file, CFileException::Reason(cause)};
}

DocumentFailure DetailFailure(DocumentFailure::Kind kind, const std::filesystem::path& file,
                              std::string detail) {
    return {kind, CFileException::none, file, std::move(detail)};
}

DocumentFailure PictureFailure(const std::filesystem::path& file, DibError why,
                               CFileException::Cause cause) {
    if (why == DibError::fileError && cause != CFileException::none)
        return FileFailure(file, cause);
    const std::string detail =
        why == DibError::tooManyPixels ? PixelLimitText() : DibErrorText(why);
    return DetailFailure(DocumentFailure::Kind::formatError, file, detail);
}

DocumentFailure RamFileFailure(const std::filesystem::path& file, const RamFileError& why) {
    if (why.kind == RamFileError::Kind::tooShort)
        return DetailFailure(DocumentFailure::Kind::formatError, file,
                             "not a RAM file: holds " + std::to_string(why.bytesRead) +
                                 " bytes, needs " + std::to_string(kVramImageBytes));
    return FileFailure(file, why.fileCause);
}

DocumentFailure NamedFailure(const std::filesystem::path& file, DocumentFailure failure) {
    failure.path = file;
    return failure;
}

}  // namespace quorvel::cli
