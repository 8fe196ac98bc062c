#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QSettings>
#include <QString>

#include "app/file_dialog.h"
#include "app/message_box.h"
#include "doc/quorvel_doc.h"
#include "framework/command_target.h"

namespace quorvel {

class CMainFrame;

// The application: one document, one frame and one view for the whole run.
class CQuorvelApp : public CCmdTarget {
public:
    CQuorvelApp();
    ~CQuorvelApp() override;

    // The start-up sequence for the command line's arguments (without the program's name). False
    // when the program should end at once; then no window has been shown.
    bool InitInstance(const std::vector<QString>& arguments);

    void OnAppAbout();
    // The conversion settings dialog; OK stores the choice and converts the picture's source
    // again, if it has one still.
    void OnEditConversionSettings();
    // File New and File Open: the same document renewed or read, after the save-changes question.
    void OnFileNew();
    void OnFileOpen();
    // The document-open step for one path; false when nothing was opened.
    bool OpenDocumentFile(const QString& path);
    // Asks whether to save a modified document and saves it on Yes; false means stop.
    bool SaveModified();

    CMainFrame* GetMainWnd() const { return m_pMainWnd.get(); }
    CQuorvelDoc* GetDocument() const { return m_pDocument.get(); }
    QSettings* GetSettings() const { return m_pSettings.get(); }
    const CCmdTarget& DocumentCommands() const { return m_documentCommands; }

    // The user's side of the commands: message boxes and file dialogs unless replaced.
    std::function<void(const QString&)> m_showMessage;
    std::function<SaveAnswer(const QString&)> m_askSaveChanges;
    std::function<QString(FileDialogKind, const QString& proposed)> m_chooseFile;
    // The chosen conversion settings, or nothing when the user cancelled.
    std::function<std::optional<ConversionSettings>(const ConversionSettings& current)>
        m_chooseConversion;

private:
    // Saves to the document's file, or through the save-as dialog where there is none to write.
    bool DoFileSave();
    bool DoSave(const std::filesystem::path& path);
    // The document and its view after a renewal or an open: fresh picture, caption, states.
    void ShowDocument();

    std::unique_ptr<QSettings> m_pSettings;
    std::unique_ptr<CQuorvelDoc> m_pDocument;
    CCmdTarget m_documentCommands;
    std::unique_ptr<CMainFrame> m_pMainWnd;
};

}  // namespace quorvel
