/*
 * Converts between Qt text and native byte paths, going through UTF-8 both ways.
 */
#include "app/path_text.h"

namespace quorvel {

std::filesystem::path ToPath(const QString& text) {
    return std::filesystem::path(text.toStdString());
}

QString PathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

}  // namespace quorvel
