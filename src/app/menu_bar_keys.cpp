#include "app/menu_bar_keys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QShortcut>
#include <QStyleOption>

namespace quorvel {

namespace {

void SendEscape(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// Draws the current title of a menu bar that has the focus as the title of an open menu.
class MenuBarStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuBarItem && widget != nullptr && widget->hasFocus() &&
            (option->state & State_Selected)) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                QStyleOptionMenuItem shown = *item;
                shown.state |= State_Sunken;
                QProxyStyle::drawControl(element, &shown, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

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

void EnableMenuBarKeyboard(QMainWindow& frame) {
    QMenuBar* bar = frame.menuBar();
    auto* style = new MenuBarStyle;
    style->setParent(bar);
    bar->setStyle(style);
    auto* key = new QShortcut(QKeySequence(Qt::Key_F10), &frame);
    QObject::connect(key, &QShortcut::activated, bar, [bar] { ToggleMenuBarKeyboard(*bar); });
}

}  // namespace quorvel
