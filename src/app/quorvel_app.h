#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QSettings>
#include <QString>

#include "app/command_line_info.h"
#include "app/file_dialog.h"
#include "app/message_box.h"
#include "app/recent_file_list.h"
#include "doc/quorvel_doc.h"
#include "framework/command_target.h"

namespace quorvel {

class CMainFrame;
class ShellOpenServer;

// The application: one document, one frame and one view for the whole run.
class CQuorvelApp : public CCmdTarget {
public:
    CQuorvelApp();
    ~CQuorvelApp() override;

    // The start-up sequence for the command line's arguments (without the program's name). False
    // when the program should end at once; then no window has been shown.
    bool InitInstance(const std::vector<QString>& arguments);
    // The end of the run: writes the recent-file list unless the settings were being removed.
    // Returns the program's exit status.
    int ExitInstance();

    void OnAppAbout();
    // The conversion settings dialog; OK stores the choice and converts the picture's source
    // again, if it has one still, as the diffusion switch does.
    void OnEditConversionSettings();
    // The document as it was before the last change of its picture; disabled while there is none.
    void OnEditUndo();
    // File New and File Open: the same document renewed or read, after the save-changes question.
    void OnFileNew();
    void OnFileOpen();
    // File Save to the document's file where it can be written, otherwise as File Save As.
    void OnFileSave();
    void OnFileSaveAs();
    // A recent-file entry, from 0 for the newest: the open step for its path; an entry that
    // fails to open leaves the list.
    void OnOpenRecentFile(std::size_t index);
    // Files dropped on the frame: the open step for each in turn.
    void OnDropFiles(const QStringList& paths);
    // A shell open request: the window comes to the front and the open step runs for the path.
    // Requests wait while a dialog or a question is open, the latest few of them, each path once;
    // they are taken one at a time, and the failures of those taken in a row share one message.
    void OnShellOpenRequest(const QString& path);
    // The desktop session is ending: the save-changes question while the session lets the
    // program ask. False asks the session not to end.
    bool OnQueryEndSession(const std::function<bool()>& allowsInteraction);

    // The document-open step for one path; false when nothing was opened. A picture file is
    // imported as the picture load imports it, into a new untitled document; a disk image is
    // read; anything else is refused with the document left as it was.
    bool OpenDocumentFile(const QString& path);
    // Asks whether to save a modified document and saves it on Yes; false means stop.
    bool SaveModified();

    CMainFrame* GetMainWnd() const { return m_pMainWnd.get(); }
    CQuorvelDoc* GetDocument() const { return m_pDocument.get(); }
    QSettings* GetSettings() const { return m_pSettings.get(); }
    const CCmdTarget& DocumentCommands() const { return m_documentCommands; }
    const CRecentFileList& GetRecentFileList() const { return m_recentFileList; }
    const ShellOpenServer* GetShellOpenServer() const { return m_pShellOpenServer.get(); }

    // The user's side of the commands: message boxes and file dialogs unless replaced. A message
    // may carry its cause, or other detail, for a line below it.
    std::function<void(const QString& text, const QString& cause)> m_showMessage;
    std::function<SaveAnswer(const QString&)> m_askSaveChanges;
    std::function<QString(FileDialogKind, const QString& proposed)> m_chooseFile;
    // The chosen conversion settings, or nothing when the user cancelled.
    std::function<std::optional<ConversionSettings>(const ConversionSettings& current)>
        m_chooseConversion;

private:
    enum class OpenResult { opened, cancelled, failed };

    OpenResult DoOpenDocumentFile(const QString& path);
    // The open step without its failure message: a failure is left in failure.
    OpenResult TryOpenDocumentFile(const QString& path, std::optional<Failure>& failure);
    // The open step's import of a picture file, after the question.
    OpenResult OpenPictureAsNew(const std::filesystem::path& path, std::optional<Failure>& failure);
    // Saves to the document's file, or through the save-as dialog where there is none to write.
    bool DoFileSave();
    // Asks for a name and saves there; false when cancelled or failed.
    bool DoSaveAs();
    bool DoSave(const std::filesystem::path& path);
    void AddToRecentFileList(const std::filesystem::path& path);
    void UpdateRecentFileMenu();
    // Start-up step for the command line; false ends the program.
    bool ProcessShellCommand(const CCommandLineInfo& info);
    // A path on the command line goes to a copy of this user's that runs already, when one takes
    // open requests; true when it has it.
    bool HandToRunningCopy(const QString& path);
    // Removes the program's settings and says so.
    void Unregister(bool quiet);
    // The user's settings, from a regular file only; anything else in its place is left alone.
    void OpenSettings();
    void StartShellOpenServer();
    void ServeShellOpenRequests();
    void ShowMainWindow();
    // The picture's source converted again as the document's settings and switch now ask, where
    // it has one; a source that no longer loads is told, and the picture stays.
    void ReconvertPicture();
    // The document and its view after a renewal or an open: fresh picture, caption, states.
    void ShowDocument();

    std::unique_ptr<QSettings> m_pSettings;
    std::unique_ptr<CQuorvelDoc> m_pDocument;
    CCmdTarget m_documentCommands;
    std::unique_ptr<CMainFrame> m_pMainWnd;
    CRecentFileList m_recentFileList;
    std::unique_ptr<ShellOpenServer> m_pShellOpenServer;
    std::deque<QString> m_shellOpenRequests;
    bool m_bServingShellOpenRequests = false;
    bool m_bShellOpenRetryPending = false;
    bool m_bShowMainWindow = true;
    bool m_bWriteSettings = true;
    int m_nExitCode = 0;
};

}  // namespace quorvel
