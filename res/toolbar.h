// Toolbar 128 as constant data: its buttons and separators in order, with each button's
// picture in bitmap 128.
#pragma once

#include <span>

namespace rastovec::res {

// One place on the toolbar: a button, or a separator (commandId 0, imageIndex -1).
struct ToolbarButton {
    unsigned commandId;
    int imageIndex;  // which 19 x 15 picture of the bitmap, counted from its left edge

    constexpr bool IsSeparator() const { return commandId == 0; }
};

// A toolbar: the bitmap its pictures are cut from, the size of one picture in pixels, the
// number of pictures in the bitmap (side by side, in button order) and the places left to
// right. A button's tool tip and fly-by text are the two halves of its command's prompt in
// the string table.
struct Toolbar {
    unsigned id;
    unsigned bitmapId;
    int buttonWidth;
    int buttonHeight;
    int imageCount;
    std::span<const ToolbarButton> buttons;
};

// Toolbar `id` (IDR_MAINFRAME), or nullptr when there is no such toolbar.
const Toolbar* FindToolbar(unsigned id);

} // namespace rastovec::res
