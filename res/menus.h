// Menus 128 (no document open) and 129 (a document window active) as constant data.
#pragma once

#include <span>

namespace rastovec::res {

// One entry of a menu: a command item, a separator or a pop-up with items of its own.
//
// Texts are kept as the program shows them: "&" marks the mnemonic ("&&" is a literal "&"),
// and a "\t" separates the item's name from the shortcut hint shown at the right. The hint
// is only text; the keys that really work are those of the accelerator table.
struct MenuItem {
    const char* text;               // nullptr for a separator
    unsigned commandId;             // 0 for separators and pop-ups
    std::span<const MenuItem> items; // the pop-up's items; empty for commands and separators

    constexpr bool IsSeparator() const { return text == nullptr; }
    constexpr bool IsPopup() const { return !items.empty(); }
};

// A menu bar: its resource id and its top-level pop-ups, left to right.
struct Menu {
    unsigned id;
    std::span<const MenuItem> bar;
};

// Command 57616 stands in the File menus for the recent-file list: the framework replaces
// the item by up to four entries 57616 ... 57619, or shows it disabled while the list is empty.
constexpr unsigned kRecentFilePlaceholder = 57616;

// Menu `id` (IDR_MAINFRAME or IDR_RASTOTYPE), or nullptr when there is no such menu.
const Menu* FindMenu(unsigned id);

// Both menus, 128 first.
std::span<const Menu> AllMenus();

// The first command item with `commandId` anywhere in `menu`, pop-ups searched depth first
// in item order; nullptr when the menu has none.
const MenuItem* FindMenuItem(const Menu& menu, unsigned commandId);

} // namespace rastovec::res
