#pragma once

#include <filesystem>

#include <QString>

namespace quorvel {

// File-system paths and Qt text: UTF-8 names where paths are bytes, wide names on Windows.
inline std::filesystem::path ToPath(const QString& text) {
#ifdef _WIN32
    return std::filesystem::path(text.toStdWString());
#else
    return std::filesystem::path(text.toStdString());
#endif
}

inline QString PathText(const std::filesystem::path& path) {
#ifdef _WIN32
    // Shown with the system's own separators, as every other Windows program shows a path.
    return QString::fromStdWString(std::filesystem::path(path).make_preferred().wstring());
#else
    return QString::fromStdString(path.string());
#endif
}

// A path as the shell may hand it over: a quote at the start dropped, cut at the last quote.
inline QString CleanShellPath(QString path) {
    if (path.startsWith(QLatin1Char('"'))) path.remove(0, 1);
    if (const auto quote = path.lastIndexOf(QLatin1Char('"')); quote >= 0) path.truncate(quote);
    return path;
}

}  // namespace quorvel
