/*
 * Runs the new, open and save sequences of a document and keeps its views informed. Opening goes
 * through a file and an archive into Serialize, and saving goes the same way out to an AtomicFile.
 * Exceptions from the file and archive layers end here and become Failure values. The modified
 * flag, path and title change together only once a sequence has succeeded, or when the document is
 * renewed.
 */
#include "framework/document.h"

#include <algorithm>
#include <memory>
#include <new>
#include <system_error>

#include "framework/atomic_file.h"
#include "framework/file.h"

namespace quorvel {

Failure FileExceptionFailure(const CFileException& e) {
    return {Failure::Kind::fileError, e.m_cause, e.m_strFileName,
            CFileException::Reason(e.m_cause)};
}

std::filesystem::path CDocument::FullPath(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    // Normalising works on the text alone, so /a/b/../c.bmp becomes /a/c.bmp and links are not
    // followed. If no absolute path can be made, the given one is normalised instead.
    return (ec ? path : full).lexically_normal();
}

void CDocument::SetPathName(const std::filesystem::path& path) {
    m_strPathName = FullPath(path);
    m_strTitle = DisplayName(m_strPathName);
}

void CDocument::AddView(CView* view) {
    // A view listed twice would get every update twice.
    if (std::find(m_viewList.begin(), m_viewList.end(), view) == m_viewList.end())
        m_viewList.push_back(view);
}

void CDocument::RemoveView(CView* view) { std::erase(m_viewList, view); }

// The loop walks m_viewList itself, so OnUpdate must not add or remove views. A null sender leaves
// no view out.
void CDocument::UpdateAllViews(CView* sender, long hint) {
    for (CView* view : m_viewList)
        if (view != sender) view->OnUpdate(sender, hint);
}

void CDocument::SendInitialUpdate() {
    for (CView* view : m_viewList) view->OnInitialUpdate();
}

bool CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    m_strTitle.clear();
    SetModifiedFlag(false);
    return true;
}

Result<> CDocument::OnOpenDocument(const std::filesystem::path& path) {
    const bool wasModified = IsModified();
    SetModifiedFlag(false);
    std::unique_ptr<CStdioFile> file;
    // Only a regular file: a FIFO would hold the window for as long as its writer waits. One
    // that tells 0 bytes is a new picture only when a read finds it empty.
    bool empty = false;
    try {
        file = std::make_unique<CStdioFile>(path, CStdioFile::Mode::readRegular);
        // The read test runs only for a length of 0. If it does find a byte, empty stays false and
        // the contents go through Serialize.
        empty = file->Length() == 0 && file->ReadsNothing();
    } catch (const CFileException& e) {
        // Nothing has been deleted yet, so putting the flag back is enough to undo the attempt.
        SetModifiedFlag(wasModified);
        return FileExceptionFailure(e);
    }

    // Marked modified while the contents are mixed, so a failure below renews the document.
    SetModifiedFlag(true);
    DeleteContents();
    std::optional<Failure> failure;
    try {
        // An empty file skips Serialize and leaves the document as DeleteContents made it.
        if (!empty) {
            CArchive ar(*file, CArchive::load);
            Serialize(ar);
        }
    } catch (const CArchiveException& e) {
        failure = Failure{Failure::Kind::formatError, CFileException::none, file->Path(), e.what()};
    } catch (const CFileException& e) {
        failure = FileExceptionFailure(e);
    } catch (const std::bad_alloc&) {
        failure =
            Failure{Failure::Kind::loadFailed, CFileException::none, file->Path(), "out of memory"};
    }
    // The failures above read the path from file, so it is closed only after they are built.
    file.reset();
    if (failure) {
        if (IsModified()) OnNewDocument();
        return *failure;
    }
    SetModifiedFlag(false);
    SetPathName(path);
    return {};
}

Result<> CDocument::OnSaveDocument(const std::filesystem::path& path, CommitMode mode) {
    try {
        AtomicFile file(path);
        CArchive ar(file, CArchive::store);
        Serialize(ar);
        // Reached only when Serialize returned normally; an exception leaves the block before a
        // partly written file could be committed.
        file.Commit(mode);
    } catch (const CFileException& e) {
        return FileExceptionFailure(e);
    } catch (const CArchiveException& e) {
        return Failure{Failure::Kind::saveFailed, CFileException::none, path, e.what()};
    } catch (const std::bad_alloc&) {
        return Failure{Failure::Kind::saveFailed, CFileException::none, path, "out of memory"};
    }
    SetModifiedFlag(false);
    SetPathName(path);
    return {};
}

std::string CDocument::DisplayName(const std::filesystem::path& path) {
    // u8string gives UTF-8 whose character type may not be char, so the bytes are copied one by
    // one.
    auto name = path.filename().u8string();
    return std::string(name.begin(), name.end());
}

}  // namespace quorvel
