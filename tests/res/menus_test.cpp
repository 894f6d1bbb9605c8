// Menus 128 and 129: verbatim texts, well-formed pop-ups, a prompt for every command, and
// shortcut hints that agree with the accelerator table except where they are text only.
#include "res/accelerators.h"
#include "res/menus.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rastovec::res {
namespace {

// Calls `visit` for every command item of `items`, pop-ups searched depth first.
void ForEachCommand(std::span<const MenuItem> items,
                    const std::function<void(const MenuItem&)>& visit) {
    for (const MenuItem& item : items) {
        if (item.IsPopup()) {
            ForEachCommand(item.items, visit);
        } else if (!item.IsSeparator()) {
            visit(item);
        }
    }
}

// Calls `visit` for every pop-up (the menu bar's and the nested ones).
void ForEachPopup(std::span<const MenuItem> items,
                  const std::function<void(const MenuItem&)>& visit) {
    for (const MenuItem& item : items) {
        if (item.IsPopup()) {
            visit(item);
            ForEachPopup(item.items, visit);
        }
    }
}

const Menu& MenuOrFail(unsigned id) {
    const Menu* menu = FindMenu(id);
    EXPECT_NE(menu, nullptr) << "menu " << id;
    static const Menu kEmpty{0, {}};
    return menu != nullptr ? *menu : kEmpty;
}

TEST(Menus, BothMenusAreFoundAndNothingElse) {
    ASSERT_EQ(AllMenus().size(), 2u);
    EXPECT_EQ(MenuOrFail(IDR_MAINFRAME).id, 128u);
    EXPECT_EQ(MenuOrFail(IDR_RASTOTYPE).id, 129u);
    EXPECT_EQ(FindMenu(130), nullptr);
}

TEST(Menus, BarTitlesInOrder) {
    const auto titles = [](const Menu& menu) {
        std::vector<std::string> out;
        for (const MenuItem& item : menu.bar) {
            EXPECT_TRUE(item.IsPopup()) << (item.text ? item.text : "(separator)");
            out.push_back(item.text ? item.text : "");
        }
        return out;
    };
    EXPECT_EQ(titles(MenuOrFail(IDR_MAINFRAME)),
              (std::vector<std::string>{"&File", "&View", "&Help"}));
    EXPECT_EQ(titles(MenuOrFail(IDR_RASTOTYPE)),
              (std::vector<std::string>{"&File", "&Edit", "&View", "&Image", "Vec&tor", "&Window",
                                        "&Help"}));
}

// Texts as the program shows them, including its oddities, in both menus.
TEST(Menus, ItemTextsAreVerbatim) {
    struct Case {
        unsigned menu;
        unsigned command;
        const char* text;
    };
    const Case cases[] = {
        {128, 57601, "&Open Image...\tCtrl+O"},
        {128, 57606, "P&rint Setup..."},
        {128, 59393, "&Status Bar"},
        {128, 32814, "Help"},
        {128, 32813, "Go to Rastovec Homepage "},
        {128, 32815, "Go to Rastovec NewsGroup"},
        {128, 57665, "E&xit\tAlt+F4"},
        {129, 59393, "Status &Bar"},
        {129, 32814, "&Help"},
        {129, 32813, "Go to Rastovec Home&page "},
        {129, 32871, "&Import from TWAIN scanner..."},
        {129, 57602, "&Close Image\tCtrl+F4"},
        {129, 32793, "Open Vec&tor...\tCtrl-T"},
        {129, 57643, "&Undo\tCtrl-Z"},
        {129, 32792, "&Reset (1:1)\tCtrl-R"},
        {129, 32900, "Fit to &Window\tCtrl+0"},
        {129, 32836, "Show &Elevation (Z Value)"},
        {129, 32841, "Despeckle..."},
        {129, 32771, "Thinning - &Zhang && Suen Method"},
        {129, 32808, "Set &Canny's Parameters"},
        {129, 32809, "&One-Touch Vectorision\tF10"},
        {129, 32823, "UnSelect"},
        {129, 32827, "Se&t Poly To Straight Line Option ..."},
        {129, 32834, "Assign Elevation (Z Value) ...\tF3"},
        {129, 32786, "&Data Window ..."},
        {129, 32832, "&Rastovec Professional Edition ..."},
    };
    for (const Case& c : cases) {
        const MenuItem* item = FindMenuItem(MenuOrFail(c.menu), c.command);
        ASSERT_NE(item, nullptr) << c.menu << "/" << c.command;
        EXPECT_STREQ(item->text, c.text) << c.menu << "/" << c.command;
    }
}

TEST(Menus, FileMenuOfTheDocumentInOrder) {
    // 0 stands for a separator, 1 for the "&Acquire..." pop-up.
    const std::vector<unsigned> expected = {57601, 1,     32826, 57602, 57603, 57604, 0,
                                            32793, 32787, 0,     32869, 0,     57607, 57609,
                                            57606, 0,     57616, 0,     57665};
    const MenuItem& file = MenuOrFail(IDR_RASTOTYPE).bar[0];
    std::vector<unsigned> actual;
    for (const MenuItem& item : file.items) {
        actual.push_back(item.IsPopup() ? 1u : item.commandId);
    }
    EXPECT_EQ(actual, expected);
    const MenuItem& acquire = file.items[1];
    EXPECT_STREQ(acquire.text, "&Acquire...");
    ASSERT_EQ(acquire.items.size(), 2u);
    EXPECT_EQ(acquire.items[0].commandId, 32871u);
    EXPECT_EQ(acquire.items[1].commandId, 32872u);
}

// A pop-up never starts or ends with a separator nor holds two in a row; items are
// consistent: separators and pop-ups carry no command, commands carry an id and a text with
// at most one mnemonic.
TEST(Menus, PopupsAreWellFormed) {
    for (const Menu& menu : AllMenus()) {
        ForEachPopup(menu.bar, [&](const MenuItem& popup) {
            SCOPED_TRACE(std::string(popup.text) + " of menu " + std::to_string(menu.id));
            EXPECT_EQ(popup.commandId, 0u);
            ASSERT_FALSE(popup.items.empty());
            EXPECT_FALSE(popup.items.front().IsSeparator());
            EXPECT_FALSE(popup.items.back().IsSeparator());
            for (std::size_t i = 0; i < popup.items.size(); ++i) {
                const MenuItem& item = popup.items[i];
                if (item.IsSeparator()) {
                    EXPECT_EQ(item.commandId, 0u);
                    EXPECT_TRUE(item.items.empty());
                    EXPECT_FALSE(i > 0 && popup.items[i - 1].IsSeparator()) << "at " << i;
                    continue;
                }
                ASSERT_NE(item.text, nullptr);
                EXPECT_GT(std::strlen(item.text), 0u);
                EXPECT_EQ(item.IsPopup(), item.commandId == 0) << item.text;
                int mnemonics = 0;
                for (const char* p = item.text; *p != '\0'; ++p) {
                    if (*p == '&') {
                        if (p[1] == '&') {
                            ++p;
                        } else {
                            ++mnemonics;
                        }
                    }
                }
                EXPECT_LE(mnemonics, 1) << item.text;
            }
        });
    }
}

TEST(Menus, NoCommandTwiceInOneMenu) {
    for (const Menu& menu : AllMenus()) {
        std::map<unsigned, int> seen;
        ForEachCommand(menu.bar, [&](const MenuItem& item) { ++seen[item.commandId]; });
        for (const auto& [id, count] : seen) {
            EXPECT_EQ(count, 1) << "command " << id << " in menu " << menu.id;
        }
    }
}

// The status-bar prompt of a highlighted item comes from the string table entry of its id.
TEST(Menus, EveryCommandHasAPrompt) {
    for (const Menu& menu : AllMenus()) {
        ForEachCommand(menu.bar, [&](const MenuItem& item) {
            if (item.commandId == kRecentFilePlaceholder) {
                return;
            }
            const char* prompt = LoadString(item.commandId);
            ASSERT_NE(prompt, nullptr) << item.text << " (" << item.commandId << ")";
            EXPECT_GT(std::strlen(prompt), 0u) << item.commandId;
        });
    }
}

// A menu text's hint after "\t", such as "Ctrl+O", "Ctrl-D", "F10" or "Alt+F4", as a key
// and modifiers; nullopt for a hint this parser does not know.
struct KeyCombo {
    Key key;
    KeyModifiers modifiers;
};

std::optional<KeyCombo> ParseHint(std::string hint) {
    KeyModifiers modifiers = KeyModifiers::None;
    const std::pair<const char*, KeyModifiers> prefixes[] = {
        {"Ctrl+", KeyModifiers::Ctrl}, {"Ctrl-", KeyModifiers::Ctrl},
        {"Alt+", KeyModifiers::Alt},   {"Shift+", KeyModifiers::Shift}};
    for (bool found = true; found;) {
        found = false;
        for (const auto& [prefix, modifier] : prefixes) {
            if (hint.rfind(prefix, 0) == 0) {
                modifiers = modifiers | modifier;
                hint.erase(0, std::strlen(prefix));
                found = true;
            }
        }
    }
    if (hint.size() == 1 && ((hint[0] >= 'A' && hint[0] <= 'Z') || (hint[0] >= '0' && hint[0] <= '9'))) {
        return KeyCombo{static_cast<Key>(hint[0]), modifiers};
    }
    if (hint.size() >= 2 && hint[0] == 'F') {
        const int n = std::stoi(hint.substr(1));
        if (n >= 1 && n <= 12) {
            return KeyCombo{static_cast<Key>(static_cast<int>(Key::F1) + n - 1), modifiers};
        }
    }
    return std::nullopt;
}

std::optional<unsigned> BoundCommand(const KeyCombo& combo) {
    const AcceleratorTable* table = FindAcceleratorTable(IDR_MAINFRAME);
    if (table == nullptr) {
        return std::nullopt;
    }
    for (const Accelerator& entry : table->entries) {
        if (entry.key == combo.key && entry.modifiers == combo.modifiers) {
            return entry.commandId;
        }
    }
    return std::nullopt;
}

// Every hint names a key the table binds to the same command, except these, which are text
// only as far as the table goes (Ctrl+F4 is the window system's own key for closing a
// document window).
TEST(Menus, ShortcutHintsAgreeWithTheAcceleratorTable) {
    const std::set<std::pair<unsigned, std::string>> textOnly = {
        {57602, "Ctrl+F4"}, {32793, "Ctrl-T"}};
    std::set<std::pair<unsigned, std::string>> textOnlySeen;
    int hints = 0;
    for (const Menu& menu : AllMenus()) {
        ForEachCommand(menu.bar, [&](const MenuItem& item) {
            const char* tab = std::strchr(item.text, '\t');
            if (tab == nullptr) {
                return;
            }
            ++hints;
            const std::string hint = tab + 1;
            const std::optional<KeyCombo> combo = ParseHint(hint);
            ASSERT_TRUE(combo.has_value()) << item.text;
            const std::optional<unsigned> bound = BoundCommand(*combo);
            if (textOnly.count({item.commandId, hint}) != 0) {
                textOnlySeen.insert({item.commandId, hint});
                EXPECT_FALSE(bound.has_value()) << hint << " is bound after all";
            } else {
                EXPECT_EQ(bound, std::optional<unsigned>(item.commandId)) << item.text;
            }
        });
    }
    EXPECT_EQ(textOnlySeen, textOnly);
    EXPECT_EQ(hints, 2 + 20);  // menu 128: Open, Exit; menu 129: twenty hints
}

} // namespace
} // namespace rastovec::res
