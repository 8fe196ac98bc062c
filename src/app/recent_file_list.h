#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include <QString>

class QSettings;

namespace quorvel {

// The files most recently opened or saved, newest first, as the File menu lists them and the
// settings keep them.
class CRecentFileList {
public:
    static constexpr std::size_t kDefaultSize = 4;
    static constexpr int kDefaultDisplayLength = 30;

    explicit CRecentFileList(std::size_t size = kDefaultSize,
                             int maxDisplayLength = kDefaultDisplayLength);

    // Puts the full path at the top. The same file further down moves up instead of appearing
    // twice; a full list loses its last entry.
    void Add(const std::filesystem::path& path);
    void Remove(const std::filesystem::path& path);

    const std::vector<std::filesystem::path>& Entries() const { return m_arrNames; }
    std::size_t GetMaxSize() const { return m_nSize; }

    // What the menu shows for an entry: the file's name alone when it lies in currentDir,
    // otherwise its path cut to the display length around the file name.
    QString GetDisplayName(std::size_t index, const std::filesystem::path& currentDir) const;
    // The menu item's text: "&N " with the entry's number, then its display name with its
    // ampersands doubled so that they show.
    QString MenuLabel(std::size_t index, const std::filesystem::path& currentDir) const;

    // The list in the settings: a group of values File1 onward, File1 the newest.
    void ReadList(QSettings& settings);
    void WriteList(QSettings& settings) const;

private:
    std::size_t m_nSize;
    int m_nMaxDisplayLength;
    std::vector<std::filesystem::path> m_arrNames;
};

// A path shortened to at most maxLength characters: the root, "...", then as many of the last
// folders as fit before the file name. A file name that does not fit that way is shown alone,
// however long.
QString AbbreviatePath(const std::filesystem::path& path, int maxLength);

}  // namespace quorvel
