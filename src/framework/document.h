#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "framework/archive.h"
#include "framework/commit_mode.h"
#include "framework/exceptions.h"
#include "platform/failure.h"

namespace quorvel {

class CDocument;

// What a document knows of a view that shows it.
class CView {
public:
    virtual ~CView() = default;
    // The document changed; the view invalidates itself.
    virtual void OnUpdate(CView* sender, long hint) = 0;
    // The document was renewed or opened.
    virtual void OnInitialUpdate() {}
};

// A fileError with the exception's cause, file and reason.
Failure FileExceptionFailure(const CFileException& e);

// The document framework: modified flag, path and title, the views, and the new, open and save
// sequences around OnNewDocument and Serialize.
class CDocument {
public:
    virtual ~CDocument() = default;

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    const std::filesystem::path& GetPathName() const { return m_strPathName; }
    void SetPathName(const std::filesystem::path& path);
    // No file any more: the path and the title go, as for a new document.
    void ClearPathName() {
        m_strPathName.clear();
        m_strTitle.clear();
    }
    // The file's display name; empty while the document has no file.
    const std::string& GetTitle() const { return m_strTitle; }
    void SetTitle(std::string title) { m_strTitle = std::move(title); }

    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& Views() const { return m_viewList; }
    void UpdateAllViews(CView* sender, long hint = 0);
    void SendInitialUpdate();

    // Clears the contents, the path, the title and the modified flag.
    virtual bool OnNewDocument();
    virtual void DeleteContents() {}
    virtual void Serialize(CArchive& ar) = 0;

    // Reads the document from path. A regular file of 0 bytes is taken without reading. When the
    // file cannot be opened the document keeps its content, path, title and modified flag; when it
    // was opened but reading failed the document is renewed through OnNewDocument.
    Result<> OnOpenDocument(const std::filesystem::path& path);
    // Writes the document to path without damaging what is there on failure. On success the
    // modified flag is cleared and the document takes the path; on failure both are kept. With
    // noReplace a file already at path fails the save with alreadyExists and stays as it is.
    Result<> OnSaveDocument(const std::filesystem::path& path,
                            CommitMode mode = CommitMode::replace);

    // The path as a document keeps it: absolute and normalised, so that two spellings of one
    // file compare equal.
    static std::filesystem::path FullPath(const std::filesystem::path& path);
    // The file's name without its folder, as a title.
    static std::string DisplayName(const std::filesystem::path& path);

private:
    bool m_bModified = false;
    std::filesystem::path m_strPathName;
    std::string m_strTitle;  // empty while the document has no file
    std::vector<CView*> m_viewList;
};

}  // namespace quorvel
