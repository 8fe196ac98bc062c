#pragma once

#include <span>

#include <QKeyCombination>

namespace quorvel {

// One item of a drop-down menu: its text (mnemonic after "&", key text after a tab) and its
// command; a command of 0 is a separator. The recent-file placeholder is disabled by having no
// handler.
struct MenuItemResource {
    const char* text;
    unsigned command;
};

struct MenuResource {
    const char* title;
    std::span<const MenuItemResource> items;
};

struct AcceleratorResource {
    QKeyCombination keys;
    unsigned command;
};

// The menu bar, left to right.
std::span<const MenuResource> MainMenuResource();
// The keys, in the order they are looked up.
std::span<const AcceleratorResource> AcceleratorTable();
// The tool bar's items from the left; 0 is a separator.
std::span<const unsigned> ToolBarResource();

}  // namespace quorvel
