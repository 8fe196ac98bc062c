/*
 * Keeps the menu bar, the keyboard shortcuts and the tool bar as constant tables and hands each
 * out as a span. The three are tied together just by command ids, so an id may stand in several of
 * them. The drop-down arrays come before the menu bar table because its entries are spans into
 * them. Spans own nothing, but the tables have static storage, so callers need not copy them.
 */
#include "app/res/menu_resource.h"

#include <array>

#include "framework/command_ids.h"

namespace quorvel {

namespace {

constexpr MenuItemResource kSeparator{"", ID_SEPARATOR};

// The key text after a tab is only a label: Ctrl+S works through its entry in kAccelerators, so
// the two must change together. Mnemonics must stay distinct within one menu.
const std::array kFileMenu = {
    MenuItemResource{"新規作成(&N)\tCtrl+N", ID_FILE_NEW},
    MenuItemResource{"開く(&O)...\tCtrl+O", ID_FILE_OPEN},
    MenuItemResource{"上書き保存(&S)\tCtrl+S", ID_FILE_SAVE},
    MenuItemResource{"名前を付けて保存(&A)...", ID_FILE_SAVE_AS},
    kSeparator,
    MenuItemResource{"RAM読み込み(&M)...", ID_FILE_LOAD_RAM},
    kSeparator,
    MenuItemResource{"最近使ったファイル", ID_FILE_MRU_FILE1},
    kSeparator,
    MenuItemResource{"Quorvelの終了(&X)", ID_APP_EXIT},
};

const std::array kEditMenu = {
    MenuItemResource{"コピー(&C)\tCtrl+C", ID_EDIT_COPY},
    MenuItemResource{"貼り付け(&P)\tCtrl+V", ID_EDIT_PASTE},
    kSeparator,
    MenuItemResource{"BMP読み込み(&R)...", ID_EDIT_LOAD_BMP},
    MenuItemResource{"BMP書き出し(&W)...", ID_EDIT_SAVE_BMP},
    kSeparator,
    MenuItemResource{"誤差拡散(&E)", ID_EDIT_DIFFUSION},
    kSeparator,
    MenuItemResource{"変換設定(&O)...", ID_EDIT_CONVERSION_SETTINGS},
    kSeparator,
    MenuItemResource{"元に戻す(&U)\tCtrl+Z", ID_EDIT_UNDO},
};

const std::array kViewMenu = {
    MenuItemResource{"ツールバー(&T)", ID_VIEW_TOOLBAR},
    MenuItemResource{"ステータスバー(&S)", ID_VIEW_STATUS_BAR},
    kSeparator,
    MenuItemResource{"拡大(&I)", ID_VIEW_ZOOM_IN},
    MenuItemResource{"縮小(&O)", ID_VIEW_ZOOM_OUT},
    kSeparator,
    MenuItemResource{"モニターの縦横比(&M)", ID_VIEW_MONITOR_ASPECT},
    MenuItemResource{"減色前の画像(&B)", ID_VIEW_FITTED},
};

const std::array kHelpMenu = {
    MenuItemResource{"Quorvel のバージョン情報(&A)...", ID_APP_ABOUT},
};

// Each entry views its array and does not copy it, so the arrays must be objects of static
// storage, not temporaries.
const std::array kMainMenu = {
    MenuResource{"ファイル(&F)", kFileMenu},
    MenuResource{"編集(&E)", kEditMenu},
    MenuResource{"表示(&V)", kViewMenu},
    MenuResource{"ヘルプ(&H)", kHelpMenu},
};

// No key combination appears twice, so the order of lookup does not change the result. Copy and
// paste have two keys each, and the pane commands are in neither the menus nor the tool bar.
const std::array kAccelerators = {
    AcceleratorResource{Qt::CTRL | Qt::Key_C, ID_EDIT_COPY},
    AcceleratorResource{Qt::CTRL | Qt::Key_N, ID_FILE_NEW},
    AcceleratorResource{Qt::CTRL | Qt::Key_O, ID_FILE_OPEN},
    AcceleratorResource{Qt::CTRL | Qt::Key_S, ID_FILE_SAVE},
    AcceleratorResource{Qt::CTRL | Qt::Key_V, ID_EDIT_PASTE},
    AcceleratorResource{QKeyCombination(Qt::Key_F6), ID_NEXT_PANE},
    AcceleratorResource{Qt::SHIFT | Qt::Key_F6, ID_PREV_PANE},
    AcceleratorResource{Qt::CTRL | Qt::Key_Insert, ID_EDIT_COPY},
    AcceleratorResource{Qt::SHIFT | Qt::Key_Insert, ID_EDIT_PASTE},
    AcceleratorResource{Qt::CTRL | Qt::Key_Z, ID_EDIT_UNDO},
};

// The size counts separators too: eight commands and three separators. Raising it without adding
// an id leaves a trailing 0, which reads as one more separator.
constexpr std::array<unsigned, 11> kToolBar = {
    ID_FILE_NEW,  ID_FILE_OPEN,    ID_FILE_SAVE,     ID_SEPARATOR, ID_EDIT_COPY, ID_EDIT_PASTE,
    ID_SEPARATOR, ID_VIEW_ZOOM_IN, ID_VIEW_ZOOM_OUT, ID_SEPARATOR, ID_APP_ABOUT,
};

}  // namespace

std::span<const MenuResource> MainMenuResource() { return kMainMenu; }

std::span<const AcceleratorResource> AcceleratorTable() { return kAccelerators; }

std::span<const unsigned> ToolBarResource() { return kToolBar; }

}  // namespace quorvel
