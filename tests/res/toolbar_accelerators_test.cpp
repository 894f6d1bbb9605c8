// Toolbar 128 and accelerator table 128: button order and pictures, tool tips, key lookup
// with the duplicate bindings, and every bound command reachable.
#include "res/accelerators.h"
#include "res/menus.h"
#include "res/resource_ids.h"
#include "res/string_table.h"
#include "res/toolbar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace rastovec::res {
namespace {

// Checks the main frame's toolbar and accelerator table against literal command ids, so a changed,
// moved or dropped entry fails here. Both tables are fetched through a helper that reports a
// missing table and then hands back an empty one, which lets the loops in the tests run zero
// times. The toolbar tests compare button order, picture numbers and string texts; the accelerator
// tests look keys up, rule out double bindings, and finally join both tables with the document
// menu to see that the bound commands can be reached.
const Toolbar& MainToolbar() {
    const Toolbar* toolbar = FindToolbar(IDR_MAINFRAME);
    EXPECT_NE(toolbar, nullptr);
    // Static because a reference to it is returned and must outlive the call. The check above is
    // an EXPECT since gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    static const Toolbar kEmpty{0, 0, 0, 0, 0, {}};
    return toolbar != nullptr ? *toolbar : kEmpty;
}

std::span<const Accelerator> MainAccelerators() {
    const AcceleratorTable* table = FindAcceleratorTable(IDR_MAINFRAME);
    EXPECT_NE(table, nullptr);
    return table != nullptr ? table->entries : std::span<const Accelerator>{};
}

TEST(Toolbar, ButtonsAndSeparatorsInOrder) {
    // 0 stands for a separator.
    const std::vector<unsigned> expected = {
        57601, 57603, 0, 57635, 57634, 57637, 0, 57607, 57664, 0, 32795, 0, 32796,
        32797, 0, 32773, 0, 32771, 32776, 0, 32807, 0, 32772, 32809, 32810, 32829};
    std::vector<unsigned> actual;
    for (const ToolbarButton& button : MainToolbar().buttons) {
        actual.push_back(button.commandId);
    }
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(FindToolbar(129), nullptr);
}

// Eighteen 19 x 15 pictures side by side in bitmap 128, used once each in button order.
TEST(Toolbar, EachPictureUsedOnceInButtonOrder) {
    const Toolbar& toolbar = MainToolbar();
    EXPECT_EQ(toolbar.bitmapId, 128u);
    // 18 pictures of 19 pixels make 342. The product alone would also fit other pairs; the last
    // check of this test ties imageCount to the number of buttons.
    EXPECT_EQ(toolbar.imageCount * toolbar.buttonWidth, 342);
    EXPECT_EQ(toolbar.buttonHeight, 15);
    int next = 0;
    for (const ToolbarButton& button : toolbar.buttons) {
        if (button.IsSeparator()) {
            EXPECT_EQ(button.imageIndex, -1);
        } else {
            // Only real buttons advance the counter: 57601 has picture 0, 57603 has 1, the
            // separator after them has -1, and 57635 goes on with 2.
            EXPECT_EQ(button.imageIndex, next++) << button.commandId;
        }
    }
    EXPECT_EQ(next, toolbar.imageCount);
}

TEST(Toolbar, EveryButtonHasAToolTipAndAFlyByText) {
    std::set<unsigned> seen;
    for (const ToolbarButton& button : MainToolbar().buttons) {
        if (button.IsSeparator()) {
            continue;
        }
        EXPECT_TRUE(seen.insert(button.commandId).second) << "twice: " << button.commandId;
        const char* prompt = LoadString(button.commandId);
        // Must end the test here, because strchr on a null pointer is undefined.
        ASSERT_NE(prompt, nullptr) << button.commandId;
        const char* newline = std::strchr(prompt, '\n');
        ASSERT_NE(newline, nullptr) << "no tool tip for " << button.commandId;
        // The tool tip is what follows the newline. If the newline is the last character, newline
        // + 1 points at the terminator and the length is 0.
        EXPECT_GT(std::strlen(newline + 1), 0u) << button.commandId;
    }
}

// Linear search that returns the first match. Modifiers must be equal as a whole, so Ctrl+Shift+Z
// never falls back to the binding of Ctrl+Z.
std::optional<unsigned> CommandFor(Key key, KeyModifiers modifiers) {
    for (const Accelerator& entry : MainAccelerators()) {
        if (entry.key == key && entry.modifiers == modifiers) {
            return entry.commandId;
        }
    }
    return std::nullopt;
}

// Which command a key sends; 0 for a key that is not bound.
TEST(Accelerators, KeysSendTheirCommands) {
    using M = KeyModifiers;
    struct Case {
        Key key;
        KeyModifiers modifiers;
        unsigned command;
    };
    const Case cases[] = {
        {Key::O, M::Ctrl, 57601},       {Key::E, M::Ctrl, 32826},
        {Key::S, M::Ctrl, 57603},       {Key::I, M::Ctrl, 32793},
        {Key::P, M::Ctrl, 57607},       {Key::D, M::Ctrl, 32790},
        {Key::A, M::Ctrl, 32791},       {Key::R, M::Ctrl, 32792},
        {Key::D0, M::Ctrl, 32900},      {Key::D0, M::None, 0},
        {Key::F2, M::None, 32833},      {Key::F10, M::None, 32809},
        {Key::F4, M::Alt, 57665},       {Key::C, M::Ctrl, 57634},
        {Key::Insert, M::Ctrl, 57634},  {Key::X, M::Ctrl, 57635},
        {Key::Delete, M::Shift, 57635}, {Key::V, M::Ctrl, 57637},
        {Key::Insert, M::Shift, 57637}, {Key::Backspace, M::Alt, 57643},
        {Key::F6, M::None, 57680},      {Key::F6, M::Shift, 57681},
        {Key::Z, M::Ctrl, 57643},       {Key::Y, M::Ctrl, 32901},
        {Key::Z, M::Ctrl | M::Shift, 32901},
        {Key::F3, M::None, 32834},      {Key::F7, M::None, 32844},
        // Not bound: hints in menu texts only, and near misses of real bindings.
        {Key::T, M::Ctrl, 0},           {Key::Z, M::None, 0},
        {Key::F7, M::Shift, 0},         {Key::F3, M::Ctrl, 0},
        {Key::F4, M::Ctrl, 0},          {Key::F4, M::None, 0},
        {Key::O, M::None, 0},           {Key::O, M::Ctrl | M::Shift, 0},
        {Key::Insert, M::None, 0},      {Key::F10, M::Shift, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandFor(c.key, c.modifiers).value_or(0), c.command)
            << "key " << static_cast<int>(c.key) << " modifiers "
            << static_cast<int>(c.modifiers);
    }
    // The cases above hold 26 bound combinations. With no combination bound twice, which the next
    // test checks, this size leaves no room for a binding that is not listed there.
    EXPECT_EQ(MainAccelerators().size(), 26u);
    EXPECT_EQ(FindAcceleratorTable(129), nullptr);
}

TEST(Accelerators, NoKeyCombinationBoundTwice) {
    std::set<std::pair<int, int>> seen;
    for (const Accelerator& entry : MainAccelerators()) {
        // Key and modifiers together form the set's element, so F6 and Shift+F6 count as two,
        // while a second entry for Ctrl+Z fails whatever command it sends.
        EXPECT_TRUE(seen.insert({static_cast<int>(entry.key), static_cast<int>(entry.modifiers)})
                        .second)
            << "key " << static_cast<int>(entry.key) << " bound twice";
    }
}

// A bound command is one the user can also find in the document menu or on the toolbar,
// except the framework's pane keys, which nothing handles in this program.
TEST(Accelerators, EveryCommandIsInTheMenuOrOnTheToolbar) {
    // Sent by F6 and Shift+F6.
    const std::set<unsigned> paneKeys = {57680, 57681};
    const Menu* documentMenu = FindMenu(IDR_RASTOTYPE);
    ASSERT_NE(documentMenu, nullptr);
    std::set<unsigned> onToolbar;
    for (const ToolbarButton& button : MainToolbar().buttons) {
        onToolbar.insert(button.commandId);
    }
    for (const Accelerator& entry : MainAccelerators()) {
        const bool reachable = FindMenuItem(*documentMenu, entry.commandId) != nullptr ||
                               onToolbar.count(entry.commandId) != 0 ||
                               paneKeys.count(entry.commandId) != 0;
        EXPECT_TRUE(reachable) << "command " << entry.commandId;
    }
}

} // namespace
} // namespace rastovec::res
