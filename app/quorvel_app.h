#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QSettings>
#include <QString>

#include "doc/quorvel_doc.h"
#include "platform/command_target.h"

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

    CMainFrame* GetMainWnd() const { return m_pMainWnd.get(); }
    CQuorvelDoc* GetDocument() const { return m_pDocument.get(); }
    QSettings* GetSettings() const { return m_pSettings.get(); }
    const CCmdTarget& DocumentCommands() const { return m_documentCommands; }

    // Shows a failure to the user; a message box unless replaced.
    std::function<void(const QString&)> m_showMessage;

private:
    // The document-open step for a path given to the program.
    bool OpenDocumentFile(const QString& path);

    std::unique_ptr<QSettings> m_pSettings;
    std::unique_ptr<CQuorvelDoc> m_pDocument;
    CCmdTarget m_documentCommands;
    std::unique_ptr<CMainFrame> m_pMainWnd;
};

}  // namespace quorvel
