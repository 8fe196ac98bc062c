#pragma once

namespace quorvel {

// The program's version record: what the about box and the file's properties tell of it.
struct VersionRecord {
    const char* fileVersion;
    const char* productVersion;
    const char* comments;
    const char* companyName;
    const char* fileDescription;
    const char* internalName;
    const char* legalCopyright;
    const char* originalFilename;
    const char* productName;
};

const VersionRecord& ProgramVersionRecord();

}  // namespace quorvel
