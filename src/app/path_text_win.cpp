#include "app/path_text.h"

namespace quorvel {

std::filesystem::path ToPath(const QString& text) {
    return std::filesystem::path(text.toStdWString());
}

// Shown with the system's own separators, as every other Windows program shows a path.
QString PathText(const std::filesystem::path& path) {
    return QString::fromStdWString(std::filesystem::path(path).make_preferred().wstring());
}

}  // namespace quorvel
