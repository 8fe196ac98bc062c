#pragma once

#include <array>
#include <functional>
#include <map>

#include <QStringList>

#include <QMainWindow>
#include <QTimer>

#include "doc/quorvel_doc.h"
#include "framework/command_target.h"

class QAction;
class QLabel;
class QMenu;
class QSettings;
class QStatusBar;
class QToolBar;

namespace quorvel {

class CQuorvelView;

// The main window: menu bar, keys, tool bar, status bar and the view as its client. Commands from
// all of them go along one route, view, document, frame, application.
class CMainFrame : public QMainWindow, public CCmdTarget {
    Q_OBJECT

public:
    CMainFrame(CQuorvelDoc& document, const CCmdTarget& documentCommands, const CCmdTarget& app);
    ~CMainFrame() override;

    // Creates the view, the tool bar and the status bar. Creating Qt widgets cannot fail, so
    // this gives true; start-up still ends the program on false.
    bool OnCreate();

    CQuorvelView* GetActiveView() const { return m_pView; }
    QToolBar* GetToolBar() const { return m_wndToolBar; }
    QStatusBar* GetStatusBar() const { return m_wndStatusBar; }
    // The one action that stands for a command in the menus, the keys and the tool bar.
    QAction* CommandAction(unsigned id) const;
    const CommandRoute& Route() const { return m_route; }

    // Carries a command along the route if its state lets it; returns whether it ran.
    bool RouteCommand(unsigned id);
    // Asks every command's update rule for its state and shows it.
    void UpdateCommandStates();
    void OnUpdateFrameTitle();
    void UpdateIndicators();

    // Shows the recent files in the File menu in place of the placeholder, which stays while
    // there are none.
    void SetRecentFileLabels(const QStringList& labels);
    // Shows the window, restored when it was minimised, in front and with the focus.
    void ActivateFrame();

    // Asked before the frame closes; false keeps it open.
    std::function<bool()> m_canClose;
    // Given the local files dropped on the frame, in the order the drop listed them, once the
    // drop itself has ended. Drops are taken from the first call of DragAcceptFiles on.
    std::function<void(const QStringList&)> m_openDroppedFiles;
    void DragAcceptFiles(bool accept = true) { setAcceptDrops(accept); }
    // Where the view's file dialogs keep the filter last chosen; none until set.
    QSettings* m_pSettings = nullptr;

protected:
    QMenu* createPopupMenu() override { return nullptr; }
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateActions();
    void CreateMenuBar();
    bool CreateToolBar();
    bool CreateStatusBar();
    void AddShownPicturePane();
    void ApplyState(unsigned id, QAction* action) const;

    CQuorvelDoc& m_document;
    CommandRoute m_route;
    const CCmdTarget& m_documentCommands;
    const CCmdTarget& m_app;
    CQuorvelView* m_pView = nullptr;
    QStatusBar* m_wndStatusBar = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    std::map<unsigned, QAction*> m_actions;
    std::array<QLabel*, 4> m_indicators{};
    QString m_recentFilePlaceholder;
    QTimer m_idleTimer;
};

}  // namespace quorvel
