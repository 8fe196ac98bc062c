#pragma once

#include <filesystem>

#include "platform/failure.h"

namespace quorvel {

// What the document-open step takes a file for.
enum class IncomingFile {
    diskImage,  // read by the D88 reader as the document's own file
    picture,    // imported as the picture load imports it
};

// Tells a file by its first bytes, never by its name: a disk image when they are a disk header
// the D88 reader takes, or the file is empty (a new picture, as the reader takes it); a picture
// when they begin a format of the picture load. Anything else is refused with the failure the
// reader gives for its header, before any of it could reach a document; a file that cannot be
// opened or read fails with the file system's cause, as the open step's own reading would.
Result<IncomingFile> TellIncomingFile(const std::filesystem::path& path);

}  // namespace quorvel
