/*
 * Keeps a bounded list of paths, newest first, stores it in the settings and makes its menu texts.
 * Reading rebuilds the list through Add, so stored entries obey the same rules as new ones: no
 * empty path, no repeat, no more than m_nSize. Labels show the bare document name for the current
 * folder and a shortened path elsewhere.
 */
#include "app/recent_file_list.h"

#include <algorithm>

#include <QSettings>

#include "app/path_text.h"
#include "framework/document.h"
#include "framework/document_path.h"

namespace quorvel {

namespace {

const QString kSection = QStringLiteral("Recent File List");
const QString kEntryFormat = QStringLiteral("File%1");
const QString kEllipsis = QStringLiteral("...");

}  // namespace

CRecentFileList::CRecentFileList(std::size_t size, int maxDisplayLength)
    : m_nSize(size), m_nMaxDisplayLength(maxDisplayLength) {}

void CRecentFileList::Add(const std::filesystem::path& path) {
    if (path.empty() || m_nSize == 0) return;
    // A path already listed moves to the front instead of appearing twice.
    Remove(path);
    m_arrNames.insert(m_arrNames.begin(), path);
    if (m_arrNames.size() > m_nSize) m_arrNames.resize(m_nSize);
}

void CRecentFileList::Remove(const std::filesystem::path& path) {
    std::erase_if(m_arrNames, [&](const auto& entry) { return IsSameDocumentPath(entry, path); });
}

QString CRecentFileList::GetDisplayName(std::size_t index,
                                        const std::filesystem::path& currentDir) const {
    const std::filesystem::path& path = m_arrNames.at(index);
    if (!currentDir.empty() && IsSameDocumentPath(path.parent_path(), currentDir))
        return QString::fromStdString(CDocument::DisplayName(path));
    return AbbreviatePath(path, m_nMaxDisplayLength);
}

QString CRecentFileList::MenuLabel(std::size_t index,
                                   const std::filesystem::path& currentDir) const {
    QString name = GetDisplayName(index, currentDir);
    // Menus take a single & as a shortcut mark; a doubled one shows as itself.
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 ").arg(index + 1) + name;
}

void CRecentFileList::ReadList(QSettings& settings) {
    m_arrNames.clear();
    settings.beginGroup(kSection);
    // Read oldest first, so that Add leaves File1 on top and drops repeats further down.
    for (std::size_t i = m_nSize; i >= 1; --i) {
        const QString entry = settings.value(kEntryFormat.arg(i)).toString();
        if (!entry.isEmpty()) Add(CDocument::FullPath(ToPath(entry)));
    }
    settings.endGroup();
}

void CRecentFileList::WriteList(QSettings& settings) const {
    // Clears the whole group first, or a shorter list would leave old higher-numbered entries
    // behind.
    settings.remove(kSection);
    settings.beginGroup(kSection);
    for (std::size_t i = 0; i < m_arrNames.size(); ++i)
        settings.setValue(kEntryFormat.arg(i + 1), PathText(m_arrNames[i]));
    settings.endGroup();
}

// Keeps the root, the file name and as many of the nearest folders as fit. With maxLength 20,
// /home/ann/docs/work/a.txt (25 characters) starts from "/..." and "/a.txt"; adding work gives 15
// and docs exactly 20, while ann would give 24, so the result is /.../docs/work/a.txt.
QString AbbreviatePath(const std::filesystem::path& path, int maxLength) {
    const QString full = PathText(path);
    if (full.size() <= maxLength) return full;

    const QString separator(QChar(std::filesystem::path::preferred_separator));
    const QString name = PathText(path.filename());
    const QString head = PathText(path.root_name()) + separator + kEllipsis;
    QString tail = separator + name;
    // The name alone is returned whole, even when it is longer than maxLength.
    if (head.size() + tail.size() > maxLength) return name;

    std::vector<QString> folders;
    for (const auto& part : path.relative_path().parent_path()) folders.push_back(PathText(part));
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        const QString longer = separator + *folder + tail;
        if (head.size() + longer.size() > maxLength) break;
        tail = longer;
    }
    return head + tail;
}

}  // namespace quorvel
