// Toolbar 128: eighteen buttons in seven groups, cut from bitmap 128.

#include "res/toolbar.h"

#include "res/resource_ids.h"
#include "res/string_ids.h"

namespace rastovec::res {
namespace {

// IsSeparator looks only at the command id, so no real button may use command 0; the -1 stands for
// no picture.
constexpr ToolbarButton kSeparator = {0, -1};

// Separators take a place but no picture, so ID_EDIT_CUT, the fourth place, has picture 2, which
// starts 2 * 19 = 38 pixels from the bitmap's left edge.
constexpr ToolbarButton kMainButtons[] = {
    {ID_FILE_OPEN_IMAGE, 0},
    {ID_FILE_SAVE_IMAGE, 1},
    kSeparator,
    {ID_EDIT_CUT, 2},
    {ID_EDIT_COPY, 3},
    {ID_EDIT_PASTE, 4},
    kSeparator,
    {ID_FILE_PRINT, 5},
    {ID_APP_ABOUT, 6},
    kSeparator,
    {ID_VIEW_ZOOM_MODE, 7},
    kSeparator,
    {ID_VIEW_SHOW_IMAGE, 8},
    {ID_VIEW_SHOW_VECTORS, 9},
    kSeparator,
    {ID_EDIT_WITH_PEN, 10},
    kSeparator,
    {ID_IMAGE_THIN_ZHANG_SUEN, 11},
    {ID_IMAGE_THIN_STENTIFORD, 12},
    kSeparator,
    {ID_IMAGE_CANNY, 13},
    kSeparator,
    {ID_VECTOR_VECTORISE, 14},
    {ID_VECTOR_ONE_TOUCH, 15},
    {ID_VECTOR_ONE_TOUCH_OPTION, 16},
    {ID_VECTOR_REDUCTION_OPTION, 17},
};

// The bitmap is 342 x 15 pixels: 18 pictures of 19 x 15.
constexpr Toolbar kToolbars[] = {
    {IDR_MAINFRAME, IDB_TOOLBAR, 19, 15, 18, kMainButtons},
};

} // namespace

const Toolbar* FindToolbar(unsigned id) {
    // Iterating by reference matters: the address returned below must be that of the static
    // table's element, which outlives the call, not of a loop copy.
    for (const Toolbar& toolbar : kToolbars) {
        if (toolbar.id == id) {
            return &toolbar;
        }
    }
    return nullptr;
}

} // namespace rastovec::res
