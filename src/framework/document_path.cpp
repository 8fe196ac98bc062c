/*
 * Follows symbolic links one hop at a time to the file behind them, and compares paths by text and
 * then by file system.
 */
#include "framework/document_path.h"

#include <system_error>

#include "framework/document.h"

namespace quorvel {

namespace {

// As many links in a row as the system itself follows before it gives up.
constexpr int kMaxLinkHops = 40;

}  // namespace

std::filesystem::path ResolveDocumentPath(const std::filesystem::path& path) {
    const std::filesystem::path full = CDocument::FullPath(path);
    std::filesystem::path current = full;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, ec)))
            return current;
        const std::filesystem::path target = std::filesystem::read_symlink(current, ec);
        if (ec) return full;
        // A relative target counts from the link's own folder: /a/x leading to ../b/y gives /b/y.
        // An absolute target replaces the folder altogether.
        current = CDocument::FullPath(current.parent_path() / target);
    }
    // Links that form a circle end here after 40 hops.
    return full;
}

bool IsSameDocumentPath(const std::filesystem::path& a, const std::filesystem::path& b) {
    // Equal text also settles paths where no file exists, for which equivalent reports an error.
    if (a == b) return true;
    std::error_code ec;
    const bool same = std::filesystem::equivalent(a, b, ec);
    return !ec && same;
}

}  // namespace quorvel
