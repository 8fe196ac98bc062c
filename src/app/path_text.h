#pragma once

#include <filesystem>

#include <QString>

namespace quorvel {

// File-system paths and Qt text: UTF-8 names where paths are bytes, wide names on Windows
// (path_text_posix.cpp, path_text_win.cpp).
std::filesystem::path ToPath(const QString& text);
QString PathText(const std::filesystem::path& path);

// A path as the shell may hand it over: a quote at the start dropped, cut at the last quote.
inline QString CleanShellPath(QString path) {
    if (path.startsWith(QLatin1Char('"'))) path.remove(0, 1);
    if (const auto quote = path.lastIndexOf(QLatin1Char('"')); quote >= 0) path.truncate(quote);
    return path;
}

}  // namespace quorvel
