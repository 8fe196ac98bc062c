/*
 * Builds the main window and keeps the look of its commands in step with their state. OnCreate
 * makes the view, then one QAction per command id, then the menus, tool bar and status bar that
 * share those actions. A triggered action goes through RouteCommand, which dispatches it along the
 * route and then refreshes all the actions. The states are also asked for again when a menu opens,
 * on signals from the view and the clipboard, and on a timer. Until OnCreate has run, the bar
 * pointers are null and the action map is empty.
 */
#include "app/main_frame.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QToolBar>

#include "app/app_icon.h"
#include "app/file_dialog.h"
#include "app/floating_tool_bar.h"
#include "app/idle_label.h"
#include "app/lock_keys.h"
#include "app/menu_bar_keys.h"
#include "app/message_box.h"
#include "app/res/menu_resource.h"
#include "app/resource_text.h"
#include "framework/command_ids.h"
#include "view/quorvel_view.h"

namespace quorvel {

namespace {

// How often the tool bar, the lock-key panes and the caption catch up with what they show.
constexpr int kIdleRefreshMs = 250;
// Room left and right of an indicator's text inside its pane.
constexpr int kIndicatorPadding = 8;
const QSize kToolBarImageSize(16, 15);

// The order is shared: UpdateIndicators lists its lock key states in the same order, and the panes
// in m_indicators use the same index. A change here has to be made there too.
constexpr std::array<unsigned, 4> kIndicators = {ID_INDICATOR_KANA, ID_INDICATOR_CAPS,
                                                 ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

// The loops over recent files count up from ID_FILE_MRU_FILE1 to this one, so the ids between have
// to be consecutive.
constexpr unsigned kLastRecentFile = ID_FILE_MRU_FILE4;

// The local files among dropped URLs, in their order.
QStringList DroppedFiles(const QMimeData* data) {
    QStringList files;
    if (data == nullptr) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

// Gives an empty string for a command without a picture, and CreateActions then sets no icon.
QString ToolBarImage(unsigned id) {
    switch (id) {
        case ID_FILE_NEW: return QStringLiteral(":/res/file_new.xpm");
        case ID_FILE_OPEN: return QStringLiteral(":/res/file_open.xpm");
        case ID_FILE_SAVE: return QStringLiteral(":/res/file_save.xpm");
        case ID_EDIT_COPY: return QStringLiteral(":/res/edit_copy.xpm");
        case ID_EDIT_PASTE: return QStringLiteral(":/res/edit_paste.xpm");
        case ID_VIEW_ZOOM_IN: return QStringLiteral(":/res/view_zoom_in.xpm");
        case ID_VIEW_ZOOM_OUT: return QStringLiteral(":/res/view_zoom_out.xpm");
        case ID_APP_ABOUT: return QStringLiteral(":/res/app_about.xpm");
        default: return {};
    }
}

}  // namespace

CMainFrame::CMainFrame(CQuorvelDoc& document, const CCmdTarget& documentCommands,
                       const CCmdTarget& app)
    : m_document(document), m_documentCommands(documentCommands), m_app(app) {
    LoadAppResources();
    // These rules use isHidden rather than isVisible, which is also false while the frame itself
    // is not on the screen; the check mark would then be missing for a bar that is merely waiting
    // for its window. The bars are looked up when a rule runs, so the rules can be registered
    // before the bars exist.
    OnCommand(ID_VIEW_TOOLBAR, [this] { m_wndToolBar->setHidden(!m_wndToolBar->isHidden()); });
    OnUpdateCommand(ID_VIEW_TOOLBAR,
                    [this](CCmdUI& ui) { ui.SetCheck(m_wndToolBar->isHidden() ? 0 : 1); });
    OnCommand(ID_VIEW_STATUS_BAR,
              [this] { m_wndStatusBar->setHidden(!m_wndStatusBar->isHidden()); });
    OnUpdateCommand(ID_VIEW_STATUS_BAR,
                    [this](CCmdUI& ui) { ui.SetCheck(m_wndStatusBar->isHidden() ? 0 : 1); });
}

CMainFrame::~CMainFrame() = default;

// The order matters. The route and the status bar's pixel pane need the view, and the menus and
// tool bar take their actions from m_actions with at(), which throws for an id that CreateActions
// has not filled in.
bool CMainFrame::OnCreate() {
    m_pView = new CQuorvelView(m_document, this);
    setCentralWidget(m_pView);
    m_pView->m_chooseFile = [this](const FileDialogRequest& request) {
        return ChooseFile(this, request, m_pSettings);
    };
    m_pView->m_showMessage = [this](const QString& text, const QString& cause) {
        AfxMessageBox(this, text, cause);
    };
    m_route.SetTargets({m_pView, &m_documentCommands, this, &m_app});

    CreateActions();
    CreateMenuBar();
    if (!CreateToolBar() || !CreateStatusBar()) return false;

    connect(m_pView, &CQuorvelView::documentUpdated, this, &CMainFrame::UpdateCommandStates);
    connect(m_pView, &CQuorvelView::zoomChanged, this, &CMainFrame::UpdateCommandStates);
    m_pView->setFocus();
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &CMainFrame::UpdateCommandStates);
    // Lock keys and the title have no signal connected here, so they are polled four times a
    // second. Command states are asked for again as well, which catches changes that none of the
    // signals above announce.
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        UpdateCommandStates();
        UpdateIndicators();
        OnUpdateFrameTitle();
    });
    m_idleTimer.start(kIdleRefreshMs);

    OnUpdateFrameTitle();
    UpdateCommandStates();
    UpdateIndicators();
    return true;
}

void CMainFrame::CreateActions() {
    // Finds the action for an id or makes it on first request. A command found both in the menus
    // and in the key table thus gets a single action, and its text, keys, check mark and enabled
    // state agree wherever it is shown.
    auto action = [this](unsigned id) {
        QAction*& slot = m_actions[id];
        if (slot == nullptr) {
            slot = new QAction(this);
            const CommandPrompt prompt = LoadCommandPrompt(id);
            slot->setStatusTip(QString::fromUtf8(prompt.prompt));
            slot->setToolTip(QString::fromUtf8(prompt.tooltip));
            if (QString image = ToolBarImage(id); !image.isEmpty()) slot->setIcon(QIcon(image));
            connect(slot, &QAction::triggered, this, [this, id] { RouteCommand(id); });
            // A shortcut works only when its action belongs to a widget. Adding it to the frame
            // makes the keys work for commands that are in no menu as well.
            addAction(slot);
        }
        return slot;
    };
    for (const MenuResource& menu : MainMenuResource())
        for (const MenuItemResource& item : menu.items)
            if (item.command != ID_SEPARATOR) action(item.command)->setText(item.text);

    // Keys are gathered per command first because setShortcuts replaces the whole list: with two
    // accelerators for one command, setting them one at a time would leave only the second.
    std::map<unsigned, QList<QKeySequence>> keys;
    for (const AcceleratorResource& accelerator : AcceleratorTable())
        keys[accelerator.command].append(QKeySequence(accelerator.keys));
    for (const auto& [id, sequences] : keys) action(id)->setShortcuts(sequences);

    // The menu resource holds one item for the recent files; the others stay hidden till used.
    m_recentFilePlaceholder = action(ID_FILE_MRU_FILE1)->text();
    for (unsigned id = ID_FILE_MRU_FILE1 + 1; id <= kLastRecentFile; ++id)
        action(id)->setVisible(false);
}

void CMainFrame::CreateMenuBar() {
    for (const MenuResource& resource : MainMenuResource()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(resource.title));
        for (const MenuItemResource& item : resource.items) {
            if (item.command == ID_SEPARATOR)
                menu->addSeparator();
            else
                menu->addAction(m_actions.at(item.command));
            // The other recent entries go right after the first, hidden or not, so
            // SetRecentFileLabels only has to change text and visibility and never rebuilds the
            // menu.
            if (item.command == ID_FILE_MRU_FILE1)
                for (unsigned id = ID_FILE_MRU_FILE1 + 1; id <= kLastRecentFile; ++id)
                    menu->addAction(m_actions.at(id));
        }
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
    }
    EnableMenuBarKeyboard(*this);
}

bool CMainFrame::CreateToolBar() {
    m_wndToolBar = new QToolBar(this);
    m_wndToolBar->setObjectName(QStringLiteral("toolbar"));
    m_wndToolBar->setIconSize(kToolBarImageSize);
    m_wndToolBar->setMovable(true);
    m_wndToolBar->setFloatable(true);
    m_wndToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_wndToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (unsigned id : ToolBarResource()) {
        if (id == ID_SEPARATOR)
            m_wndToolBar->addSeparator();
        else
            m_wndToolBar->addAction(m_actions.at(id));
    }
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);
    // The caption of the floating bar: the View menu's item without its mnemonic.
    GiveFloatingCaption(*this, *m_wndToolBar,
                        m_actions.at(ID_VIEW_TOOLBAR)->text().section(QStringLiteral("(&"), 0, 0));
    return true;
}

bool CMainFrame::CreateStatusBar() {
    m_wndStatusBar = new QStatusBar(this);
    m_wndStatusBar->setObjectName(QStringLiteral("statusbar"));
    // Shown while no prompt is; a prompt covers it and takes its place.
    auto* idle = new IdleLabel(ResourceText(IDS_IDLE_MESSAGE), m_wndStatusBar);
    idle->setObjectName(QStringLiteral("idle"));
    m_wndStatusBar->addWidget(idle, 1);
    // The pixel under the pointer, in a pane of its own before the indicators.
    auto* pixel = new QLabel(m_wndStatusBar);
    pixel->setObjectName(QStringLiteral("pixel"));
    pixel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pixel->setTextFormat(Qt::PlainText);
    // A fixed width keeps the panes from shifting as the text under the pointer changes.
    pixel->setFixedWidth(CQuorvelView::PixelReadoutWidth(pixel->fontMetrics()) +
                         2 * kIndicatorPadding);
    pixel->setIndent(kIndicatorPadding);
    m_wndStatusBar->addPermanentWidget(pixel);
    connect(m_pView, &CQuorvelView::pointedPixelChanged, pixel, &QLabel::setText);
    for (std::size_t i = 0; i < kIndicators.size(); ++i) {
        auto* pane = new QLabel(m_wndStatusBar);
        pane->setObjectName(QStringLiteral("indicator%1").arg(kIndicators[i]));
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        // Measured from the full text, since the pane is blank while its key is off and would
        // otherwise shrink. A text 30 pixels wide gives 30 + 2 * 8 = 46.
        pane->setFixedWidth(pane->fontMetrics().horizontalAdvance(ResourceText(kIndicators[i])) +
                            2 * kIndicatorPadding);
        m_wndStatusBar->addPermanentWidget(pane);
        m_indicators[i] = pane;
    }
    setStatusBar(m_wndStatusBar);
    return true;
}

// With no callback set, the frame closes without asking.
void CMainFrame::closeEvent(QCloseEvent* event) {
    if (m_canClose && !m_canClose())
        event->ignore();
    else
        event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CMainFrame::dragMoveEvent(QDragMoveEvent* event) {
    if (!DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    // The files are opened after the drop has ended, so that no question keeps the dragging
    // program waiting.
    QTimer::singleShot(0, this, [this, files] {
        if (m_openDroppedFiles) m_openDroppedFiles(files);
    });
}

// With two labels the first two entries show them and the last two are hidden. With none, the
// first entry gets its placeholder back and stays visible. Labels beyond the fourth are ignored.
// The actions have to exist already, as at() throws otherwise.
void CMainFrame::SetRecentFileLabels(const QStringList& labels) {
    for (unsigned id = ID_FILE_MRU_FILE1; id <= kLastRecentFile; ++id) {
        QAction* entry = m_actions.at(id);
        const auto index = static_cast<qsizetype>(id - ID_FILE_MRU_FILE1);
        if (index < labels.size()) {
            entry->setText(labels[index]);
            entry->setVisible(true);
        } else if (id == ID_FILE_MRU_FILE1) {
            entry->setText(m_recentFilePlaceholder);
        } else {
            entry->setVisible(false);
        }
    }
    UpdateCommandStates();
}

void CMainFrame::ActivateFrame() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

// Gives null for an id that has no action, where the at() used elsewhere would throw.
QAction* CMainFrame::CommandAction(unsigned id) const {
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// States are refreshed even when nothing ran, so an action that looked available but was refused
// is corrected at once.
bool CMainFrame::RouteCommand(unsigned id) {
    const bool ran = m_route.Dispatch(id);
    UpdateCommandStates();
    return ran;
}

void CMainFrame::ApplyState(unsigned id, QAction* action) const {
    const CCmdUI ui = m_route.QueryState(id);
    action->setEnabled(ui.m_bEnabled);
    // Only a command whose rule sets a check becomes checkable, and that has to come before
    // setChecked, which has no effect on an action that is not. Qt flips a checkable action itself
    // when it is clicked; the refresh after the command puts the rule's answer back. setChecked
    // does not emit triggered, so the command is not run again.
    if (ui.m_bCheckSet) {
        action->setCheckable(true);
        action->setChecked(ui.m_nCheck != 0);
    }
}

void CMainFrame::UpdateCommandStates() {
    for (const auto& [id, action] : m_actions) ApplyState(id, action);
}

void CMainFrame::OnUpdateFrameTitle() {
    const QString title =
        DocumentTitle(m_document) + QStringLiteral(" - ") + ResourceText(IDS_APP_TITLE);
    // The timer calls this several times a second, so the title is set only when it differs.
    if (windowTitle() != title) setWindowTitle(title);
}

// When the system reports no lock key state, all four values are false and the panes are blank,
// just as when the keys are off.
void CMainFrame::UpdateIndicators() {
    const std::optional<LockKeyState> keys = QueryLockKeys();
    const std::array<bool, 4> on = {keys && keys->kana, keys && keys->caps, keys && keys->num,
                                    keys && keys->scroll};
    for (std::size_t i = 0; i < kIndicators.size(); ++i)
        m_indicators[i]->setText(on[i] ? ResourceText(kIndicators[i]) : QString());
}

}  // namespace quorvel
