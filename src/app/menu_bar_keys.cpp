#include "app/menu_bar_keys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace quorvel {

namespace {

void SendEscape(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

}  // namespace

void ToggleMenuBarKeyboard(QMenuBar& bar) {
    if (bar.activeAction() != nullptr) {
        SendEscape(&bar);
        return;
    }
    QAction* first = nullptr;
    for (QAction* action : bar.actions())
        if (action->menu() != nullptr && action->isVisible() && action->isEnabled()) {
            first = action;
            break;
        }
    if (first == nullptr) return;
    // Qt enters this state only from an open menu: Escape in a menu that the bar opened closes it
    // and leaves its title highlighted with the bar holding the keyboard.
    bar.setActiveAction(first);
    if (QWidget* popup = QApplication::activePopupWidget(); popup == first->menu())
        SendEscape(popup);
}

}  // namespace quorvel
