#pragma once

#include <filesystem>

namespace quorvel {

// The path the open step takes a file by: absolute and normalised, and, where it names a symbolic
// link, the file the link leads to. A link that cannot be followed is left for the open to refuse.
std::filesystem::path ResolveDocumentPath(const std::filesystem::path& path);

// Whether two full paths name one document: equal as text, or one file to the file system. Case
// therefore counts exactly where the file system tells it apart.
bool IsSameDocumentPath(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace quorvel
