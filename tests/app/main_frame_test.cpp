/*
 * Drives the whole program through its main window. init builds a CQuorvelApp with a new document
 * before each slot and cleanup destroys it, so windows and documents don't carry over from slot to
 * slot. Commands are given through their QAction, through RouteCommand or by key, and the effect
 * is read from the document, the view, the bars and the action's own state. Where a test has to
 * supply an answer, it either replaces a hook on the view or the application, or queues a timer
 * that answers the real menu or dialog while that is open.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

#include "app/lock_keys.h"
#include "app/main_frame.h"
#include "app/quorvel_app.h"
#include "framework/command_ids.h"
#include "support/bmp_writer.h"
#include "support/memory_clipboard.h"
#include "support/pixel_colours.h"
#include "support/temp_dir.h"
#include "view/quorvel_view.h"

using namespace quorvel;

namespace {

// Splits text such as "Ctrl+C; Ctrl+Ins" into two sequences, in the order the action must list
// them. Empty text is answered apart, so that an item without keys is compared with a truly empty
// list and not with a list holding one empty sequence.
QList<QKeySequence> Keys(const char* text) {
    if (*text == '\0') return {};
    return QKeySequence::listFromString(QString::fromUtf8(text));
}

}  // namespace

class MainFrameTest : public QObject {
    Q_OBJECT

private slots:
    // Without the recent files of an earlier run (on Windows, in the registry of the tests'
    // prefix).
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QSettings(QStringLiteral("Pellwyn"), QStringLiteral("Quorvel")).clear();
    }
    void init();
    void cleanup() { m_app.reset(); }

    void captionOfANewDocument();
    void menuBarAsTheResourceHasIt();
    void toolBarButtonsInFourGroups();
    void promptAndTooltipFromOneString();
    void hoverShowsThePromptAndLeavingBringsBackIdle();
    void statusBarPanes();
    void viewMenuTogglesBarsAndChecks();
    void floatingToolBarIsASmallCaptionedWindow();
    void zoomThroughTheCommandsFollowsTheirStates();
    void ctrlWheelZoomUpdatesTheZoomItemsAndThePane();
    void disabledCommandIsNotCarriedOutFromAKey();
    void pasteStateFollowsTheDesktopClipboardAtOnce();
    void diffusionItemChecksAndModifiesNothing();
    void undoOfEachChangeThroughItsKey();
    void pictureLoadKeepsTheFilterLastChosen();
    void f10HighlightsTheFirstMenuWithoutOpeningIt();
    void idleTextStandsWhereThePromptsStand();

private:
    // Usable between init and cleanup only, as m_app is null at other times.
    CMainFrame& Frame() { return *m_app->GetMainWnd(); }

    std::unique_ptr<CQuorvelApp> m_app;
};

// The desktop clipboard outlives the application object, so it is emptied first; otherwise paste
// could start out enabled. The window has to be exposed before the slots read geometry and
// visibility or send it mouse events. pictureLoadKeepsTheFilterLastChosen calls this a second time
// to start another run within one slot.
void MainFrameTest::init() {
    QGuiApplication::clipboard()->clear();
    m_app = std::make_unique<CQuorvelApp>();
    QVERIFY(m_app->InitInstance({}));
    QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
}

void MainFrameTest::captionOfANewDocument() {
    QCOMPARE(Frame().windowTitle(), QStringLiteral("無題 - Quorvel"));
    QVERIFY(!m_app->GetDocument()->IsModified());
}

// Walks the menus and the table side by side, separators included. The enabled flags are those of
// a fresh document: there is nothing to paste, nothing to undo, and the zoom stands at its lowest
// step, so those three items are off.
void MainFrameTest::menuBarAsTheResourceHasIt() {
    struct Item {
        const char* text;  // null for a separator
        // In the form that Keys reads; empty for an item without a shortcut.
        const char* keys;
        bool enabled;
    };
    struct Menu {
        const char* title;
        std::vector<Item> items;
    };
    const Item separator{nullptr, "", false};
    const std::vector<Menu> expected = {
        {"ファイル(&F)",
         {{"新規作成(&N)\tCtrl+N", "Ctrl+N", true},
          {"開く(&O)...\tCtrl+O", "Ctrl+O", true},
          {"上書き保存(&S)\tCtrl+S", "Ctrl+S", true},
          {"名前を付けて保存(&A)...", "", true},
          separator,
          {"RAM読み込み(&M)...", "", true},
          separator,
          {"最近使ったファイル", "", false},
          separator,
          {"Quorvelの終了(&X)", "", true}}},
        {"編集(&E)",
         {{"コピー(&C)\tCtrl+C", "Ctrl+C; Ctrl+Ins", true},
          {"貼り付け(&P)\tCtrl+V", "Ctrl+V; Shift+Ins", false},
          separator,
          {"BMP読み込み(&R)...", "", true},
          {"BMP書き出し(&W)...", "", true},
          separator,
          {"誤差拡散(&E)", "", true},
          separator,
          {"変換設定(&O)...", "", true},
          separator,
          {"元に戻す(&U)\tCtrl+Z", "Ctrl+Z", false}}},
        {"表示(&V)",
         {{"ツールバー(&T)", "", true},
          {"ステータスバー(&S)", "", true},
          separator,
          {"拡大(&I)", "", true},
          {"縮小(&O)", "", false}}},
        {"ヘルプ(&H)", {{"Quorvel のバージョン情報(&A)...", "", true}}},
    };

    const QList<QAction*> menus = Frame().menuBar()->actions();
    QCOMPARE(menus.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t m = 0; m < expected.size(); ++m) {
        QMenu* menu = menus[m]->menu();
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->title(), QString::fromUtf8(expected[m].title));
        // Gives the signal an opening menu would give, so anything brought up to date at that
        // moment is current, without a popup appearing.
        emit menu->aboutToShow();
        QList<QAction*> items = menu->actions();
        // actions() also returns hidden items, and one of them would shift all later items against
        // the table.
        items.removeIf([](const QAction* item) { return !item->isVisible(); });
        QCOMPARE(items.size(), static_cast<qsizetype>(expected[m].items.size()));
        for (qsizetype i = 0; i < items.size(); ++i) {
            const Item& want = expected[m].items[static_cast<std::size_t>(i)];
            QAction* item = items[i];
            QCOMPARE(item->isSeparator(), want.text == nullptr);
            // A separator has no text in the table, so the comparisons below must not be reached
            // with it.
            if (want.text == nullptr) continue;
            QCOMPARE(item->text(), QString::fromUtf8(want.text));
            QCOMPARE(item->shortcuts(), Keys(want.keys));
            QCOMPARE(item->isEnabled(), want.enabled);
        }
    }
    QVERIFY(Frame().CommandAction(ID_VIEW_TOOLBAR)->isChecked());
    QVERIFY(Frame().CommandAction(ID_VIEW_STATUS_BAR)->isChecked());
    QVERIFY(Frame().CommandAction(ID_EDIT_DIFFUSION)->isChecked());
    // Bound to keys, never in a menu, and disabled: the view is never split.
    for (auto [id, keys] : {std::pair{ID_NEXT_PANE, "F6"}, std::pair{ID_PREV_PANE, "Shift+F6"}}) {
        QCOMPARE(Frame().CommandAction(id)->shortcuts(), Keys(keys));
        QVERIFY(!Frame().CommandAction(id)->isEnabled());
        QVERIFY(!Frame().RouteCommand(id));
    }
}

void MainFrameTest::toolBarButtonsInFourGroups() {
    QToolBar* bar = Frame().GetToolBar();
    QCOMPARE(Frame().toolBarArea(bar), Qt::TopToolBarArea);
    QVERIFY(bar->isMovable() && bar->isFloatable());
    QCOMPARE(bar->allowedAreas(), Qt::AllToolBarAreas);
    // Zero marks a separator; the three of them divide the buttons into the four groups.
    const std::vector<unsigned> expected = {
        ID_FILE_NEW, ID_FILE_OPEN,    ID_FILE_SAVE,     0, ID_EDIT_COPY, ID_EDIT_PASTE,
        0,           ID_VIEW_ZOOM_IN, ID_VIEW_ZOOM_OUT, 0, ID_APP_ABOUT};
    const QList<QAction*> actions = bar->actions();
    QCOMPARE(actions.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] == 0) {
            QVERIFY(actions[i]->isSeparator());
            continue;
        }
        // The pointers are compared: the button shows the very action that CommandAction returns,
        // so a state set on that action shows on the bar too.
        QCOMPARE(actions[i], Frame().CommandAction(expected[i]));
        // An icon without an image gives an empty pixmap, so the size check also proves that the
        // button has a picture.
        const QPixmap image = actions[i]->icon().pixmap(QSize(16, 15));
        QCOMPARE(image.size(), QSize(16, 15));
    }
}

// statusTip must hold the sentence for the status bar and toolTip the short label, with neither
// leaking into the other. For the recent file command the sentence alone is compared.
void MainFrameTest::promptAndTooltipFromOneString() {
    QAction* zoomIn = Frame().CommandAction(ID_VIEW_ZOOM_IN);
    QCOMPARE(zoomIn->statusTip(), QStringLiteral("拡大する"));
    QCOMPARE(zoomIn->toolTip(), QStringLiteral("拡大"));
    QAction* conversion = Frame().CommandAction(ID_EDIT_CONVERSION_SETTINGS);
    QCOMPARE(conversion->statusTip(), QStringLiteral("画像の縮小、ディザ、配置の方法を設定"));
    QCOMPARE(conversion->toolTip(), QStringLiteral("変換設定"));
    QAction* undo = Frame().CommandAction(ID_EDIT_UNDO);
    QCOMPARE(undo->statusTip(), QStringLiteral("直前の画像の変更を取り消し"));
    QCOMPARE(undo->toolTip(), QStringLiteral("元に戻す"));
    QAction* recent = Frame().CommandAction(ID_FILE_MRU_FILE1);
    QCOMPARE(recent->statusTip(), QStringLiteral("指定のファイルを開く"));
}

void MainFrameTest::hoverShowsThePromptAndLeavingBringsBackIdle() {
    QWidget* button = Frame().GetToolBar()->widgetForAction(Frame().CommandAction(ID_VIEW_ZOOM_IN));
    QVERIFY(button != nullptr);
    QCOMPARE(button->toolTip(), QStringLiteral("拡大"));
    // The hover reaches the status bar by way of the event loop, hence the retrying comparisons
    // here and after the pointer leaves.
    QTest::mouseMove(button);
    QTRY_COMPARE(Frame().GetStatusBar()->currentMessage(), QStringLiteral("拡大する"));
    QTest::mouseMove(Frame().GetActiveView()->viewport());
    QTRY_COMPARE(Frame().GetStatusBar()->currentMessage(), QString());
    // An empty message alone would not show that the idle text came back, so the label's
    // visibility is checked as well.
    QVERIFY(Frame().GetStatusBar()->findChild<QLabel*>(QStringLiteral("idle"))->isVisible());
}

void MainFrameTest::statusBarPanes() {
    QStatusBar* bar = Frame().GetStatusBar();
    auto* idle = bar->findChild<QLabel*>(QStringLiteral("idle"));
    QVERIFY(idle != nullptr);
    QCOMPARE(idle->text(), QStringLiteral("ﾚﾃﾞｨ"));

    // QStatusBar hides its normal widgets while a temporary message is shown and brings them back
    // afterwards. The idle label relies on this, so it must be a normal widget and not a permanent
    // one.
    bar->showMessage(Frame().CommandAction(ID_VIEW_ZOOM_IN)->statusTip());
    QCOMPARE(bar->currentMessage(), QStringLiteral("拡大する"));
    QVERIFY(!idle->isVisible());
    bar->clearMessage();
    QVERIFY(idle->isVisible());

    // The pixel readout stands between the message pane and the indicators, empty while the
    // pointer is elsewhere, wide enough for the widest readout.
    auto* pixel = bar->findChild<QLabel*>(QStringLiteral("pixel"));
    QVERIFY(pixel != nullptr);
    QVERIFY(pixel->geometry().left() > idle->geometry().right());
    QVERIFY(pixel->text().isEmpty());
    // contentsRect leaves out frame and margins, so this is the room the text really gets. It must
    // be there while the pane is still empty.
    QVERIFY(pixel->contentsRect().width() >=
            pixel->fontMetrics().horizontalAdvance(CQuorvelView::PixelReadout({319, 199}, 0xDBEF)));
    // Carries the right edge of the pane before, so the loop proves both the order of the
    // indicators and that none overlaps its neighbour.
    int left = pixel->geometry().right();
    for (unsigned id :
         {ID_INDICATOR_KANA, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL}) {
        auto* pane = bar->findChild<QLabel*>(QStringLiteral("indicator%1").arg(id));
        QVERIFY(pane != nullptr);
        QVERIFY(pane->geometry().left() > left);
        left = pane->geometry().right();
        // When the lock keys can't be queried the panes must be blank. Otherwise their text
        // depends on the keyboard in use, so it isn't compared.
        if (!QueryLockKeys()) QVERIFY(pane->text().isEmpty());
    }
}

void MainFrameTest::viewMenuTogglesBarsAndChecks() {
    struct Bar {
        unsigned id;
        QWidget* widget;
    };
    // Triggering twice leaves each bar as it was found. The check mark is read after each trigger
    // without a call to UpdateCommandStates, so the command itself must keep it in step with the
    // bar.
    for (const Bar& bar : {Bar{ID_VIEW_TOOLBAR, Frame().GetToolBar()},
                           Bar{ID_VIEW_STATUS_BAR, Frame().GetStatusBar()}}) {
        QAction* item = Frame().CommandAction(bar.id);
        item->trigger();
        QVERIFY(bar.widget->isHidden());
        QVERIFY(!item->isChecked());
        item->trigger();
        QVERIFY(bar.widget->isVisible());
        QVERIFY(item->isChecked());
    }
}

// Dragged off by its handle, the bar floats in a window with a caption and a close button;
// "非表示(&H)" and closing hide it; a double click docks it at the top again.
void MainFrameTest::floatingToolBarIsASmallCaptionedWindow() {
    QToolBar* bar = Frame().GetToolBar();
    QAction* item = Frame().CommandAction(ID_VIEW_TOOLBAR);
    // The style decides where the handle lies and how large it is, so the style is asked, with an
    // option describing a movable, horizontal bar at the top. A fixed point could miss the handle
    // and drag nothing.
    QStyleOptionToolBar option;
    option.initFrom(bar);
    option.features = QStyleOptionToolBar::Movable;
    option.toolBarArea = Qt::TopToolBarArea;
    option.state |= QStyle::State_Horizontal;
    const QPoint handle =
        bar->style()->subElementRect(QStyle::SE_ToolBarHandle, &option, bar).center();
    // As a hand would drag it: the bar moves with the pointer, which stays on the handle.
    const QPoint start = bar->mapToGlobal(handle);
    // The local position is worked out anew for each event, because the bar may have moved since
    // the last one. The buttons are those held after the event, so the release passes none.
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        const QPointF local = bar->mapFromGlobal(QPointF(global));
        QMouseEvent event(type, local, QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Ten steps of 20 right and 40 down end at 200, 400 from the start, which is exactly where the
    // button is released.
    for (int step = 1; step <= 10; ++step)
        send(QEvent::MouseMove, start + QPoint(step * 20, step * 40), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPoint(200, 400), Qt::NoButton);
    QTRY_VERIFY(bar->isFloating());
    // Waited for separately, since the caption may be set up after the bar has begun to float.
    QTRY_VERIFY(bar->windowFlags().testFlag(Qt::WindowTitleHint));
    const Qt::WindowFlags flags = bar->windowFlags();
    // The mask leaves just the window type; the hint bits are tested one by one.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    // Qt by default gives a floating tool bar no frame and, on X11, keeps the window manager away
    // from it. Both flags must be gone for the window manager to draw the caption and the close
    // button.
    QVERIFY(!flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(!flags.testFlag(Qt::X11BypassWindowManagerHint));
    QCOMPARE(bar->windowTitle(), QStringLiteral("ツールバー"));
    QVERIFY(bar->isVisible());

    // Its menu has the one item.
    QStringList items;
    // Queued before the event is sent, because the menu holds up sendEvent until it closes, and
    // the timer fires in the meantime. If no menu appears, the lambda returns and the comparison
    // of items fails instead of the test hanging.
    QTimer::singleShot(0, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        for (QAction* action : menu->actions()) items << action->text();
        // Triggering the action doesn't close the popup, so it is closed explicitly to let
        // sendEvent return.
        if (!menu->actions().isEmpty()) menu->actions().first()->trigger();
        menu->close();
    });
    QContextMenuEvent context(QContextMenuEvent::Mouse, handle, bar->mapToGlobal(handle));
    QApplication::sendEvent(bar, &context);
    QCOMPARE(items, QStringList{QStringLiteral("非表示(&H)")});
    QVERIFY(bar->isHidden());
    // The bar was hidden through its own menu and not through the view command, so the states are
    // refreshed by hand before the check mark is read.
    Frame().UpdateCommandStates();
    QVERIFY(!item->isChecked());
    item->trigger();
    // Hiding must not dock the bar: the command brings it back floating, with its caption still
    // there.
    QVERIFY(bar->isVisible() && bar->isFloating());
    QVERIFY(bar->windowFlags().testFlag(Qt::WindowTitleHint));
    bar->close();
    QVERIFY(bar->isHidden());
    Frame().UpdateCommandStates();
    QVERIFY(!item->isChecked());
    // Closing hid the bar again, and it has to be visible to take the double click.
    item->trigger();

    QTest::mouseDClick(bar, Qt::LeftButton, {}, handle);
    QTRY_VERIFY(!bar->isFloating());
    QCOMPARE(Frame().toolBarArea(bar), Qt::TopToolBarArea);
    QVERIFY(bar->isVisible());
    // Once docked, the bar is a child of the frame again, and the flags given to it for floating
    // must not remain.
    QVERIFY(!bar->windowFlags().testFlag(Qt::WindowTitleHint));
}

// The zoom has the steps 0, 1 and 2. The states are read straight after each trigger without a
// refresh by hand, so carrying out the command has to update both items.
void MainFrameTest::zoomThroughTheCommandsFollowsTheirStates() {
    QAction* in = Frame().CommandAction(ID_VIEW_ZOOM_IN);
    QAction* out = Frame().CommandAction(ID_VIEW_ZOOM_OUT);
    const CQuorvelView& view = *Frame().GetActiveView();
    in->trigger();
    QCOMPARE(view.m_nZoom, 1);
    QVERIFY(in->isEnabled() && out->isEnabled());
    in->trigger();
    QCOMPARE(view.m_nZoom, 2);
    QVERIFY(!in->isEnabled() && out->isEnabled());
    // Goes past the disabled action. RouteCommand must apply the rule itself, refuse, and leave
    // the zoom at 2.
    QVERIFY(!Frame().RouteCommand(ID_VIEW_ZOOM_IN));
    QCOMPARE(view.m_nZoom, 2);
    out->trigger();
    out->trigger();
    QCOMPARE(view.m_nZoom, 0);
    QVERIFY(in->isEnabled() && !out->isEnabled());
}

void MainFrameTest::ctrlWheelZoomUpdatesTheZoomItemsAndThePane() {
    QAction* in = Frame().CommandAction(ID_VIEW_ZOOM_IN);
    QAction* out = Frame().CommandAction(ID_VIEW_ZOOM_OUT);
    CQuorvelView& view = *Frame().GetActiveView();
    auto* pixel = Frame().GetStatusBar()->findChild<QLabel*>(QStringLiteral("pixel"));
    // Puts the pointer over the picture before any zoom, where view and picture coordinates agree:
    // 30, 20 in the view reads as 30, 20 in the pane. The new picture is black, so the colour
    // values are zero.
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 20),
                     view.viewport()->mapToGlobal(QPointF(30, 20)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QCOMPARE(pixel->text(), QStringLiteral("30, 20  GRB 0000h  R 0  G 0  B 0"));
    for (int zoom : {1, 2}) {
        // A delta of 120 is one notch of an ordinary wheel, turned away from the user. With Ctrl
        // held, each notch must raise the zoom by one step.
        QWheelEvent wheel(QPointF(30, 20), view.viewport()->mapToGlobal(QPointF(30, 20)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(view.viewport(), &wheel);
        QCOMPARE(view.m_nZoom, zoom);
        // Still enabled at step 1 and disabled at step 2, just as when the command is used.
        QCOMPARE(in->isEnabled(), zoom < 2);
        QVERIFY(out->isEnabled());
        // The pointer stays still, but zooming can bring another picture point under it. The view
        // is asked which one, and the pane must show it without a further mouse move.
        const std::optional<QPoint> under = view.PicturePointAt({30, 20});
        QVERIFY(under.has_value());
        QCOMPARE(pixel->text(), CQuorvelView::PixelReadout(*under, 0));
    }
}

void MainFrameTest::disabledCommandIsNotCarriedOutFromAKey() {
    auto owned = std::make_unique<MemoryClipboard>();
    // The view takes over ownership below; this reference stays good while the view keeps the
    // clipboard.
    MemoryClipboard& clipboard = *owned;
    CQuorvelView& view = *Frame().GetActiveView();
    view.SetClipboard(std::move(owned));
    QStringList messages;
    // Collects messages in place of showing them, so that the list can prove nothing was reported.
    view.m_showMessage = [&](const QString& text, const QString&) { messages << text; };
    CQuorvelDoc& doc = *m_app->GetDocument();
    Frame().activateWindow();
    // Shortcuts reach the actions of an active window only; without this wait the keys could be
    // lost and the checks for no effect would pass for the wrong reason.
    QVERIFY(QTest::qWaitForWindowActive(&Frame()));

    // Nothing to paste: the keys do nothing at all, not even a message.
    Frame().UpdateCommandStates();
    QVERIFY(!Frame().CommandAction(ID_EDIT_PASTE)->isEnabled());
    QTest::keyClick(&Frame(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&Frame(), Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(messages, QStringList());
    QVERIFY(!doc.IsModified());

    // A separate document supplies the data, with all bytes at 0xFF, so a paste that arrives is
    // seen in the first byte changing from 0 to 0xFF.
    CQuorvelDoc white;
    white.m_vram.fill(0xFF);
    clipboard.Offer(kCfDib, white.CreatePackedDib());
    // A change in this clipboard doesn't reach the action by itself, and a disabled action would
    // not take the key, so the states are refreshed by hand.
    Frame().UpdateCommandStates();
    QTest::keyClick(&Frame(), Qt::Key_V, Qt::ControlModifier);
    QVERIFY(doc.IsModified());
    QCOMPARE(doc.m_vram[0], 0xFF);

    // The key's action still shows enabled; the rule is asked again before the command runs.
    doc.OnNewDocument();
    // The clipboard has to be open to be emptied. No refresh follows, which leaves the action
    // enabled with nothing behind it.
    QVERIFY(clipboard.Open() && clipboard.Empty());
    clipboard.Close();
    QVERIFY(Frame().CommandAction(ID_EDIT_PASTE)->isEnabled());
    QTest::keyClick(&Frame(), Qt::Key_Insert, Qt::ShiftModifier);
    // The refused key has also brought the action up to date: it was enabled one line before the
    // key and is disabled now.
    QVERIFY(!Frame().CommandAction(ID_EDIT_PASTE)->isEnabled());
    QCOMPARE(messages, QStringList());
    QCOMPARE(doc.m_vram[0], 0);
}

// There is no refresh by hand and no turn of the event loop between a change and its check, so the
// frame must react within the clipboard's own change signal. Text must not enable paste; a picture
// must.
void MainFrameTest::pasteStateFollowsTheDesktopClipboardAtOnce() {
    QAction* paste = Frame().CommandAction(ID_EDIT_PASTE);
    QClipboard* clipboard = QGuiApplication::clipboard();
    QVERIFY(!paste->isEnabled());
    clipboard->setText(QStringLiteral("words"));
    QVERIFY(!paste->isEnabled());
    clipboard->setImage(QImage(4, 3, QImage::Format_RGB32));
    QVERIFY(paste->isEnabled());
    clipboard->clear();
    QVERIFY(!paste->isEnabled());
    // The program's own copy offers itself at once.
    QVERIFY(Frame().RouteCommand(ID_EDIT_COPY));
    QVERIFY(paste->isEnabled());
}

void MainFrameTest::diffusionItemChecksAndModifiesNothing() {
    QAction* item = Frame().CommandAction(ID_EDIT_DIFFUSION);
    CQuorvelDoc& doc = *m_app->GetDocument();
    QVERIFY(item->isCheckable() && item->isChecked());
    // The check mark and the document's flag must move together in both directions. Diffusion is a
    // setting and not part of the picture, so the caption and the modified flag stay those of an
    // untouched document.
    item->trigger();
    QVERIFY(!item->isChecked());
    QVERIFY(!doc.m_bDiffusion);
    item->trigger();
    QVERIFY(item->isChecked());
    QVERIFY(doc.m_bDiffusion);
    QVERIFY(!doc.IsModified());
    QCOMPARE(Frame().windowTitle(), QStringLiteral("無題 - Quorvel"));
}

// Each change of the picture made through a command is undone by Ctrl+Z, its flag with it; the
// item is enabled exactly while there is something to undo, and a new document or a disk image
// opened leaves nothing.
void MainFrameTest::undoOfEachChangeThroughItsKey() {
    quorvel::testing::TempDir dir;
    const QString other = QString::fromStdU16String((dir / "other.bmp").u16string());
    const QString ram = QString::fromStdU16String((dir / "image.ram").u16string());
    const QString disk = QString::fromStdU16String((dir / "disk.d88").u16string());
    quorvel::testing::WriteBytes(dir / "photo.bmp",
                                 quorvel::testing::Bmp24(451, 300, quorvel::testing::Gradient));
    // Each column gets its own colour: x = 1 gives 0x020301 and the last one, x = 89, gives
    // 0xB30B59, which still fits in 24 bits. The result differs from the gradient photo, as the
    // load cases need.
    quorvel::testing::WriteBytes(
        dir / "other.bmp",
        quorvel::testing::Bmp24(90, 200, [](int x, int) { return x * 0x20301; }));
    // Exactly kVramImageBytes long, with one value throughout that differs from the converted
    // photo.
    quorvel::testing::WriteBytes(dir / "image.ram", std::vector<std::uint8_t>(kVramImageBytes, 7));
    // Saving an untouched document makes a valid disk image to open at the end.
    QVERIFY(CQuorvelDoc().OnSaveDocument(dir / "disk.d88").ok());
    CQuorvelDoc& doc = *m_app->GetDocument();
    CQuorvelView& view = *Frame().GetActiveView();
    auto owned = std::make_unique<MemoryClipboard>();
    MemoryClipboard& clipboard = *owned;
    view.SetClipboard(std::move(owned));
    QString chosen;
    // Returns whatever chosen holds when the command runs, so a case must set it before routing
    // the command.
    view.m_chooseFile = [&chosen](const FileDialogRequest&) { return chosen; };
    ConversionSettings settings;
    // The new settings must give another picture than the load did, or that case would find
    // nothing changed. Stretching does so for the 451 by 300 photo.
    settings.framing = Framing::stretch;
    m_app->m_chooseConversion = [&settings](const ConversionSettings&) { return settings; };
    QAction* undo = Frame().CommandAction(ID_EDIT_UNDO);
    Frame().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Frame()));

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"BMP load",
         [&] {
             chosen = other;
             Frame().RouteCommand(ID_EDIT_LOAD_BMP);
         }},
        {"RAM load",
         [&] {
             chosen = ram;
             Frame().RouteCommand(ID_FILE_LOAD_RAM);
         }},
        {"paste",
         [&] {
             CQuorvelDoc white;
             white.m_vram.fill(0xFF);
             clipboard.Offer(kCfDib, white.CreatePackedDib());
             // Routed directly, so the paste doesn't depend on whether its action has been
             // refreshed since the offer.
             Frame().RouteCommand(ID_EDIT_PASTE);
         }},
        {"new settings", [&] { Frame().RouteCommand(ID_EDIT_CONVERSION_SETTINGS); }},
        {"picture opened", [&] { m_app->OpenDocumentFile(other); }},
    };
    for (const Case& c : cases) {
        const QByteArray name(c.name);
        // Clears what the case before left behind; the undo item must go off at once.
        QVERIFY(Frame().RouteCommand(ID_FILE_NEW));
        QVERIFY2(!undo->isEnabled(), name);
        // The settings convert a source again: one is there, its load saved in thought.
        QVERIFY(doc.LoadBmpFile(dir / "photo.bmp"));
        doc.SetModifiedFlag(false);
        // A full copy of the picture, since the document's own buffer is about to be overwritten.
        const VramImage before = doc.m_vram;
        c.change();
        QVERIFY2(doc.m_vram != before, name);
        QVERIFY2(doc.IsModified(), name);
        // Read without a refresh by hand, so each way of changing the picture has to update the
        // item. The key press below also depends on it, as a disabled action ignores its shortcut.
        QVERIFY2(undo->isEnabled(), name);
        QTest::keyClick(&Frame(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY2(doc.m_vram == before, name);
        QVERIFY2(!doc.IsModified(), name);
        // The source goes back together with the picture; otherwise later settings would convert
        // the wrong file.
        QVERIFY2(doc.GetPictureSource().file == dir / "photo.bmp", name);
        // Loading the photo was itself a change that can be undone, as the lines after the loop
        // show. Yet one Ctrl+Z leaves nothing more, so a single step back is kept and a newer
        // change replaces the older one.
        QVERIFY2(!undo->isEnabled(), name);
        QCOMPARE(Frame().windowTitle(), QStringLiteral("無題 - Quorvel"));
    }
    QVERIFY(doc.LoadBmpFile(dir / "photo.bmp"));
    doc.SetModifiedFlag(false);
    // The document was loaded directly, past the frame, so the item learns of it only by this
    // call.
    Frame().UpdateCommandStates();
    QVERIFY(undo->isEnabled());
    QVERIFY(m_app->OpenDocumentFile(disk));
    QVERIFY(!undo->isEnabled());
}

// The picture load's dialog opens on the filter of the last dialog that gave a file, kept in the
// program's settings from one run to the next; on first use, the BMP filter.
void MainFrameTest::pictureLoadKeepsTheFilterLastChosen() {
    // Makes this a first use even when something has stored a filter since initTestCase.
    m_app->GetSettings()->remove(QStringLiteral("Settings/LoadBmpFilter"));
    quorvel::testing::TempDir dir;
    quorvel::testing::WriteBytes(dir / "photo.bmp",
                                 quorvel::testing::Bmp24(40, 30, quorvel::testing::Gradient));
    const QString photo = QString::fromStdU16String((dir / "photo.bmp").u16string());
    QStringList shown;  // the filter each dialog opened on
    QStringList lists;  // the last entry of each dialog's list
    // Runs one picture load and answers its dialog. choose is an index into the dialog's filters,
    // and accept tells whether the photo is taken or the dialog is cancelled with that filter
    // selected.
    const auto answer = [&](int choose, bool accept) {
        // Must be queued before the command, which doesn't return until the dialog is closed. The
        // references stay good because the whole exchange ends within the same call of answer.
        QTimer::singleShot(0, [&, choose, accept] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            shown << dialog->selectedNameFilter();
            lists << dialog->nameFilters().last();
            dialog->selectNameFilter(dialog->nameFilters().at(choose));
            if (!accept) return dialog->reject();
            dialog->selectFile(photo);
            // accept is protected in QFileDialog but public in QDialog, hence the call through the
            // base.
            static_cast<QDialog*>(dialog)->accept();
        });
        QVERIFY(Frame().RouteCommand(ID_EDIT_LOAD_BMP));
    };
    // The first dialog opens on the BMP filter and is accepted with entry 2, all files. The second
    // opens on that and is cancelled on entry 1, so the third must still open on all files.
    // Accepted with entry 1, the third leaves the picture filter for the next run.
    answer(2, true);
    answer(1, false);
    answer(1, true);
    QCOMPARE(shown, (QStringList{"BMPファイル(.bmp)", "すべてのﾌｧｲﾙ (*.*)", "すべてのﾌｧｲﾙ (*.*)"}));
    // nameFilters gives the whole entry, with the pattern "(*)" at its end, while
    // selectedNameFilter gave it without; the two expected texts differ for that reason.
    QCOMPARE(lists, QStringList(3, QStringLiteral("すべてのﾌｧｲﾙ (*.*) (*)")));
    QVERIFY(m_app->GetDocument()->IsModified());

    // Ends this run and starts another in the same process. The filter then has to come from the
    // stored settings, as the application object that chose it is gone.
    m_app->ExitInstance();
    init();
    answer(0, false);
    QCOMPARE(shown.last(), QStringLiteral("画像ファイル(.bmp;.png;.jpg;.gif;.webp)"));
}

void MainFrameTest::f10HighlightsTheFirstMenuWithoutOpeningIt() {
    QMenuBar* bar = Frame().menuBar();
    QAction* file = bar->actions().first();
    Frame().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Frame()));

    const QRect title = bar->actionGeometry(file);
    // Taken before the key, so that the comparison after F10 proves the highlight is really drawn
    // and not just recorded as the active action.
    const QImage plain = bar->grab(title).toImage();
    QTest::keyClick(&Frame(), Qt::Key_F10);
    QCOMPARE(bar->activeAction(), file);
    QVERIFY(QApplication::activePopupWidget() == nullptr);
    QVERIFY(bar->hasFocus());
    QVERIFY(bar->grab(title).toImage() != plain);
    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(bar->activeAction(), bar->actions().at(1));
    // Goes back to the first title, so that Down opens its menu and not the second one's.
    QTest::keyClick(bar, Qt::Key_Left);
    QTest::keyClick(bar, Qt::Key_Down);
    QCOMPARE(QApplication::activePopupWidget(), file->menu());
    QTest::keyClick(file->menu(), Qt::Key_Escape);
    QVERIFY(QApplication::activePopupWidget() == nullptr);

    // Pressed again, F10 lets the menu bar go.
    QTest::keyClick(bar, Qt::Key_F10);
    QVERIFY(bar->activeAction() == nullptr);
}

void MainFrameTest::idleTextStandsWhereThePromptsStand() {
    QStatusBar* bar = Frame().GetStatusBar();
    auto* idle = bar->findChild<QLabel*>(QStringLiteral("idle"));
    // The dark pixels of the text, left of the indicator panes.
    auto ink = [&] {
        const QImage shown = bar->grab().toImage();
        // A null rectangle united with another gives that other, so this grows from nothing to the
        // box around all pixels with a grey value below 128.
        QRect found;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < idle->geometry().right(); ++x)
                if (qGray(shown.pixel(x, y)) < 128) found |= QRect(x, y, 1, 1);
        return found;
    };
    const QRect idleInk = ink();
    // Without any ink, two empty rectangles would compare equal below and prove nothing.
    QVERIFY(!idleInk.isEmpty());
    // The same text is now drawn as a message while the label is hidden. The letters are alike, so
    // equal boxes mean that both stand at the same place.
    bar->showMessage(idle->text());
    QCOMPARE(ink(), idleInk);
}

QTEST_MAIN(MainFrameTest)
#include "main_frame_test.moc"
