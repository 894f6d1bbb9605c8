// Menus 128 and 129: every item with its text, command id, separators and pop-ups.
//
// The texts are the program's own, byte for byte, including the spelling of
// "&One-Touch Vectorision", the blank after "Homepage" and the hints that name keys the
// accelerator table does not bind ("Ctrl-T", "Ctrl-Z", "F7", "F3").

#include "res/menus.h"

#include "res/resource_ids.h"
#include "res/string_ids.h"

namespace rastovec::res {
namespace {

// The empty span marks an item with nothing beneath it. In the text, "&" precedes the mnemonic
// letter and a tab splits the label from its shortcut hint. The hint is only text: changing it
// binds no key.
constexpr MenuItem Command(const char* text, unsigned id) { return {text, id, {}}; }
// The text is a null pointer, not "", so code that walks the items has to recognise a separator
// before it reads the text.
constexpr MenuItem Separator() { return {nullptr, 0, {}}; }
// The item keeps a view of the array, not a copy, so `items` must outlive it. The arrays here are
// namespace-scope constants, which satisfies that, and each has to be defined above the pop-up
// that refers to it. The id is 0 because a pop-up issues no command itself.
constexpr MenuItem Popup(const char* text, std::span<const MenuItem> items) {
    return {text, 0, items};
}

// ---- Menu 128: shown while no document is open ------------------------------------------

constexpr MenuItem kMainFile[] = {
    Command("&Open Image...\tCtrl+O", ID_FILE_OPEN_IMAGE),
    Separator(),
    Command("P&rint Setup...", ID_FILE_PRINT_SETUP),
    Separator(),
    Command("Recent File", ID_FILE_MRU_FILE1),
    Separator(),
    Command("E&xit\tAlt+F4", ID_APP_EXIT),
};

// These three ids recur in the View pop-up of menu 129, where the text may differ, so a change of
// wording has to be made in both tables.
constexpr MenuItem kMainView[] = {
    Command("&Toolbar", ID_VIEW_TOOLBAR),
    Command("&Status Bar", ID_VIEW_STATUS_BAR),
    Command("&Histogram Window", ID_VIEW_HISTOGRAM),
};

constexpr MenuItem kMainHelp[] = {
    Command("Help", ID_HELP_START_PAGE),
    Command("Go to Rastovec Homepage ", ID_HELP_HOME_PAGE),
    Command("Go to Rastovec NewsGroup", ID_HELP_NEWSGROUP),
    Separator(),
    Command("&Rastovec Professional Edition ...", ID_HELP_PRO_EDITION),
    Command("&About Rastovec...", ID_APP_ABOUT),
};

constexpr MenuItem kMainBar[] = {
    Popup("&File", kMainFile),
    Popup("&View", kMainView),
    Popup("&Help", kMainHelp),
};

// ---- Menu 129: shown while a document window is active ----------------------------------

constexpr MenuItem kDocAcquire[] = {
    Command("&Import from TWAIN scanner...", ID_FILE_TWAIN_ACQUIRE),
    Command("Select &TWAIN source...", ID_FILE_TWAIN_SELECT_SOURCE),
};

// Mnemonics are chosen per pop-up. Print setup is "P&rint Setup..." in menu 128, but here R
// belongs to "&Revert/Reopen" and P to "&Print...", so the same command uses U.
constexpr MenuItem kDocFile[] = {
    Command("&Open Image...\tCtrl+O", ID_FILE_OPEN_IMAGE),
    Popup("&Acquire...", kDocAcquire),
    Command("&Revert/Reopen\tCtrl+E", ID_FILE_REVERT_REOPEN),
    Command("&Close Image\tCtrl+F4", ID_FILE_CLOSE_IMAGE),
    Command("&Save Image\tCtrl+S", ID_FILE_SAVE_IMAGE),
    Command("Save Image &As...", ID_FILE_SAVE_IMAGE_AS),
    Separator(),
    Command("Open Vec&tor...\tCtrl-T", ID_FILE_OPEN_VECTOR),
    Command("Save V&ector As...", ID_FILE_SAVE_VECTOR_AS),
    Separator(),
    Command("Save &World File As...", ID_FILE_SAVE_WORLD_FILE),
    Separator(),
    Command("&Print...\tCtrl+P", ID_FILE_PRINT),
    Command("Print Pre&view", ID_FILE_PRINT_PREVIEW),
    Command("Print Set&up...", ID_FILE_PRINT_SETUP),
    Separator(),
    Command("Recent File", ID_FILE_MRU_FILE1),
    Separator(),
    Command("E&xit\tAlt+F4", ID_APP_EXIT),
};

constexpr MenuItem kDocEdit[] = {
    Command("&Undo\tCtrl-Z", ID_EDIT_UNDO),
    Command("&Redo\tCtrl+Y", ID_EDIT_REDO),
    Separator(),
    Command("Cu&t\tCtrl+X", ID_EDIT_CUT),
    Command("&Copy\tCtrl+C", ID_EDIT_COPY),
    Command("&Paste\tCtrl+V", ID_EDIT_PASTE),
};

// "Status &Bar" uses B here, unlike in menu 128, because S selects "&Show Raster Image" in this
// longer list.
constexpr MenuItem kDocView[] = {
    Command("&Toolbar", ID_VIEW_TOOLBAR),
    Command("Status &Bar", ID_VIEW_STATUS_BAR),
    Command("&Histogram Window", ID_VIEW_HISTOGRAM),
    Separator(),
    Command("&Zoom In\tCtrl-D", ID_VIEW_ZOOM_IN),
    Command("Zoom &Out\tCtrl-A", ID_VIEW_ZOOM_OUT),
    Command("Re&draw\tF2", ID_VIEW_REDRAW),
    Command("&Reset (1:1)\tCtrl-R", ID_VIEW_ZOOM_RESET),
    Command("Fit to &Window\tCtrl+0", ID_VIEW_ZOOM_FIT),
    Separator(),
    Command("Show &Line End Nodes", ID_VIEW_SHOW_END_NODES),
    Command("Show Line &IDs", ID_VIEW_SHOW_LINE_IDS),
    Command("Show Line &Widths", ID_VIEW_SHOW_LINE_WIDTHS),
    Command("Show &Elevation (Z Value)", ID_VIEW_SHOW_ELEVATION),
    Command("&Show Raster Image", ID_VIEW_SHOW_IMAGE),
    Command("Show &Vector Lines", ID_VIEW_SHOW_VECTORS),
    Command("Show Line &Colour", ID_VIEW_SHOW_LINE_COLOUR),
    Command("&Filter Mode On", ID_VIEW_FILTER_MODE),
    Command("Show Lines Filter ...", ID_VIEW_LINES_FILTER),
};

// "&&" yields one literal ampersand: "&Zhang && Suen" is displayed as "Zhang & Suen" with Z as the
// mnemonic. A single "&" there would mark a mnemonic instead.
constexpr MenuItem kDocImage[] = {
    Command("&Information ...", ID_IMAGE_INFORMATION),
    Separator(),
    Command("Convert to &Grey Scale", ID_IMAGE_GREY_SCALE),
    Command("&Negative", ID_IMAGE_NEGATIVE),
    Command("&Brightness ...", ID_IMAGE_BRIGHTNESS),
    Command("&Contrast ...", ID_IMAGE_CONTRAST),
    Command("Despeckle...", ID_IMAGE_REMOVE_NOISE),
    Command("&Prune ...", ID_IMAGE_PRUNE),
    Command("&Thresholding ...", ID_IMAGE_THRESHOLD),
    Command("&Fill Holes ...", ID_IMAGE_FILL_HOLES),
    Command("Snap &Edges", ID_IMAGE_SNAP_EDGES),
    Command("&Deskew ...", ID_IMAGE_DESKEW),
    Separator(),
    Command("Pen Brush", ID_IMAGE_PEN_BRUSH),
    Command("Eraser", ID_IMAGE_ERASER),
    Separator(),
    Command("Thinning - Custom Process", ID_IMAGE_THIN_CUSTOM),
    Separator(),
    Command("Thinning - &Zhang && Suen Method", ID_IMAGE_THIN_ZHANG_SUEN),
    Command("Thinning - &Stentiford Method", ID_IMAGE_THIN_STENTIFORD),
    Command("Thinning - Best Combination", ID_IMAGE_THIN_BEST_COMBINATION),
    Separator(),
    Command("Edge Detection - Simple Method", ID_IMAGE_EDGE_SIMPLE),
    Command("&Edge Detection - Canny Method", ID_IMAGE_CANNY),
    Command("Set &Canny's Parameters", ID_IMAGE_CANNY_PARAMETERS),
};

// No two mnemonics in this pop-up coincide: S is taken by "&Set One-Touch Option ...", so the
// straight line option uses T, which in turn leaves R for "T&racing Options ...". Check the whole
// list before adding another.
constexpr MenuItem kDocVector[] = {
    Command("&Information ...", ID_VECTOR_INFORMATION),
    Command("&Query Line Info\tF7", ID_VECTOR_QUERY_LINE_INFO),
    Separator(),
    Command("&Vectorise Thinned Image", ID_VECTOR_VECTORISE),
    Command("&One-Touch Vectorision\tF10", ID_VECTOR_ONE_TOUCH),
    Command("&Set One-Touch Option ...", ID_VECTOR_ONE_TOUCH_OPTION),
    Command("&Polyline Reduction Option ...", ID_VECTOR_REDUCTION_OPTION),
    Command("T&racing Options ...", ID_VECTOR_TRACING_OPTIONS),
    Separator(),
    Command("Select by Cursor", ID_VECTOR_SELECT_BY_CURSOR),
    Command("Select All Features", ID_VECTOR_SELECT_ALL),
    Command("UnSelect", ID_VECTOR_UNSELECT),
    Command("Clear Select", ID_VECTOR_CLEAR_SELECT),
    Command("Delete Selected Features", ID_VECTOR_DELETE_SELECTED),
    Separator(),
    Command("Polyline to Straight &Line", ID_VECTOR_POLY_TO_STRAIGHT),
    Command("Se&t Poly To Straight Line Option ...", ID_VECTOR_STRAIGHT_OPTION),
    Command("Spline/S&mooth Polyline", ID_VECTOR_SPLINE_SMOOTH),
    Separator(),
    Command("Georeference (Scaling/Offset)...", ID_VECTOR_GEOREFERENCE),
    Command("Assign Elevation (Z Value) ...\tF3", ID_VECTOR_ASSIGN_ELEVATION),
};

constexpr MenuItem kDocWindow[] = {
    Command("&New Window", ID_WINDOW_NEW),
    Command("&Cascade", ID_WINDOW_CASCADE),
    Command("&Tile", ID_WINDOW_TILE),
    Command("&Arrange Icons", ID_WINDOW_ARRANGE),
    Separator(),
    Command("&Data Window ...", ID_WINDOW_DATA_WINDOW),
};

constexpr MenuItem kDocHelp[] = {
    Command("&Help", ID_HELP_START_PAGE),
    Command("Go to Rastovec Home&page ", ID_HELP_HOME_PAGE),
    Command("Go to Rastovec &NewsGroup", ID_HELP_NEWSGROUP),
    Separator(),
    Command("&Rastovec Professional Edition ...", ID_HELP_PRO_EDITION),
    Command("&About Rastovec...", ID_APP_ABOUT),
};

// The bar's own mnemonics must differ too: V opens View, so "Vec&tor" answers to T.
constexpr MenuItem kDocBar[] = {
    Popup("&File", kDocFile),
    Popup("&Edit", kDocEdit),
    Popup("&View", kDocView),
    Popup("&Image", kDocImage),
    Popup("Vec&tor", kDocVector),
    Popup("&Window", kDocWindow),
    Popup("&Help", kDocHelp),
};

// The lookups below see only the menus listed here. The table comes last because its entries refer
// to the bars above.
constexpr Menu kMenus[] = {
    {IDR_MAINFRAME, kMainBar},
    {IDR_RASTOTYPE, kDocBar},
};

// Depth-first search in display order, so the first match wins if an id occurs twice. For
// ID_FILE_TWAIN_ACQUIRE in menu 129 it enters "&File", passes "&Open Image...", enters
// "&Acquire..." and matches the first item there, three levels down. The recursion ends because
// the tables form a finite tree.
const MenuItem* FindIn(std::span<const MenuItem> items, unsigned commandId) {
    for (const MenuItem& item : items) {
        // Pop-ups are searched but never returned themselves. Separators are excluded below
        // because their id is 0, which would otherwise match a search for 0.
        if (item.IsPopup()) {
            // Only a hit ends the search; after a miss inside this pop-up the loop goes on to the
            // items that follow it.
            if (const MenuItem* found = FindIn(item.items, commandId)) {
                return found;
            }
        } else if (!item.IsSeparator() && item.commandId == commandId) {
            // The address points into the array behind the span, not into a local copy, so it
            // remains valid after the return.
            return &item;
        }
    }
    return nullptr;
}

} // namespace

// Returns nullptr for an id not in the table, so check the result before passing it by reference
// to FindMenuItem.
const Menu* FindMenu(unsigned id) {
    for (const Menu& menu : kMenus) {
        if (menu.id == id) {
            return &menu;
        }
    }
    return nullptr;
}

// The view covers the constant table itself, in its order there, and stays valid for the whole
// run.
std::span<const Menu> AllMenus() {
    return kMenus;
}

// Searches this menu alone, which matters because both menus share ids with different texts:
// ID_VIEW_STATUS_BAR gives "&Status Bar" from menu 128 and "Status &Bar" from menu 129. An id that
// this menu lacks gives nullptr, even if the other menu has it.
const MenuItem* FindMenuItem(const Menu& menu, unsigned commandId) {
    return FindIn(menu.bar, commandId);
}

} // namespace rastovec::res
