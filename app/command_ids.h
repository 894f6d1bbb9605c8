// The command ids the menus, the toolbar and the router use. The names themselves are those
// of the string table (a command's prompt is the string with its id); this file brings them
// into the application model and lists which ids each menu bar and the toolbar carry, so the
// router's state can be checked for every entry the user can reach.
#pragma once

#include "res/string_ids.h"

#include <array>

namespace rastovec::app {

// Menu 128, shown while no document is open.
inline constexpr std::array kMenu128Commands{
    res::ID_FILE_OPEN_IMAGE,   res::ID_FILE_PRINT_SETUP, res::ID_FILE_MRU_FILE1, res::ID_APP_EXIT,
    res::ID_VIEW_TOOLBAR,      res::ID_VIEW_STATUS_BAR,  res::ID_VIEW_HISTOGRAM, res::ID_HELP_START_PAGE,
    res::ID_HELP_HOME_PAGE,    res::ID_HELP_NEWSGROUP,   res::ID_HELP_PRO_EDITION, res::ID_APP_ABOUT,
};

// Menu 129, shown while a document window is active.
inline constexpr std::array kMenu129Commands{
    // File
    res::ID_FILE_OPEN_IMAGE, res::ID_FILE_TWAIN_ACQUIRE, res::ID_FILE_TWAIN_SELECT_SOURCE,
    res::ID_FILE_REVERT_REOPEN, res::ID_FILE_CLOSE_IMAGE, res::ID_FILE_SAVE_IMAGE, res::ID_FILE_SAVE_IMAGE_AS,
    res::ID_FILE_OPEN_VECTOR, res::ID_FILE_SAVE_VECTOR_AS, res::ID_FILE_SAVE_WORLD_FILE, res::ID_FILE_PRINT,
    res::ID_FILE_PRINT_PREVIEW, res::ID_FILE_PRINT_SETUP, res::ID_FILE_MRU_FILE1, res::ID_APP_EXIT,
    // Edit
    res::ID_EDIT_UNDO, res::ID_EDIT_CUT, res::ID_EDIT_COPY, res::ID_EDIT_PASTE,
    // View
    res::ID_VIEW_TOOLBAR, res::ID_VIEW_STATUS_BAR, res::ID_VIEW_HISTOGRAM, res::ID_VIEW_ZOOM_IN,
    res::ID_VIEW_ZOOM_OUT, res::ID_VIEW_REDRAW, res::ID_VIEW_ZOOM_RESET, res::ID_VIEW_SHOW_END_NODES,
    res::ID_VIEW_SHOW_LINE_IDS, res::ID_VIEW_SHOW_ELEVATION, res::ID_VIEW_SHOW_IMAGE, res::ID_VIEW_SHOW_VECTORS,
    res::ID_VIEW_SHOW_LINE_COLOUR, res::ID_VIEW_FILTER_MODE, res::ID_VIEW_LINES_FILTER,
    // Image
    res::ID_IMAGE_INFORMATION, res::ID_IMAGE_GREY_SCALE, res::ID_IMAGE_NEGATIVE, res::ID_IMAGE_BRIGHTNESS,
    res::ID_IMAGE_CONTRAST, res::ID_IMAGE_REMOVE_NOISE, res::ID_IMAGE_PRUNE, res::ID_IMAGE_THRESHOLD,
    res::ID_IMAGE_FILL_HOLES, res::ID_IMAGE_SNAP_EDGES, res::ID_IMAGE_PEN_BRUSH, res::ID_IMAGE_ERASER,
    res::ID_IMAGE_THIN_CUSTOM, res::ID_IMAGE_THIN_ZHANG_SUEN, res::ID_IMAGE_THIN_STENTIFORD,
    res::ID_IMAGE_THIN_BEST_COMBINATION, res::ID_IMAGE_EDGE_SIMPLE, res::ID_IMAGE_CANNY,
    res::ID_IMAGE_CANNY_PARAMETERS,
    // Vector
    res::ID_VECTOR_INFORMATION, res::ID_VECTOR_QUERY_LINE_INFO, res::ID_VECTOR_VECTORISE,
    res::ID_VECTOR_ONE_TOUCH, res::ID_VECTOR_ONE_TOUCH_OPTION, res::ID_VECTOR_REDUCTION_OPTION,
    res::ID_VECTOR_SELECT_BY_CURSOR, res::ID_VECTOR_SELECT_ALL, res::ID_VECTOR_UNSELECT,
    res::ID_VECTOR_CLEAR_SELECT, res::ID_VECTOR_DELETE_SELECTED, res::ID_VECTOR_POLY_TO_STRAIGHT,
    res::ID_VECTOR_STRAIGHT_OPTION, res::ID_VECTOR_SPLINE_SMOOTH, res::ID_VECTOR_GEOREFERENCE,
    res::ID_VECTOR_ASSIGN_ELEVATION,
    // Window
    res::ID_WINDOW_NEW, res::ID_WINDOW_CASCADE, res::ID_WINDOW_TILE, res::ID_WINDOW_ARRANGE,
    res::ID_WINDOW_DATA_WINDOW,
    // Help
    res::ID_HELP_START_PAGE, res::ID_HELP_HOME_PAGE, res::ID_HELP_NEWSGROUP, res::ID_HELP_PRO_EDITION,
    res::ID_APP_ABOUT,
};

// Toolbar 128, buttons from left to right.
inline constexpr std::array kToolbarCommands{
    res::ID_FILE_OPEN_IMAGE,       res::ID_FILE_SAVE_IMAGE,     res::ID_EDIT_CUT,
    res::ID_EDIT_COPY,             res::ID_EDIT_PASTE,          res::ID_FILE_PRINT,
    res::ID_APP_ABOUT,             res::ID_VIEW_ZOOM_MODE,      res::ID_VIEW_SHOW_IMAGE,
    res::ID_VIEW_SHOW_VECTORS,     res::ID_EDIT_WITH_PEN,       res::ID_IMAGE_THIN_ZHANG_SUEN,
    res::ID_IMAGE_THIN_STENTIFORD, res::ID_IMAGE_CANNY,         res::ID_VECTOR_VECTORISE,
    res::ID_VECTOR_ONE_TOUCH,      res::ID_VECTOR_ONE_TOUCH_OPTION, res::ID_VECTOR_REDUCTION_OPTION,
};

// The status bar's coordinate pane: the main frame's update rule keeps it enabled.
inline constexpr unsigned ID_INDICATOR_COORDINATES = res::IDS_INDICATOR_COORDINATES;

}  // namespace rastovec::app
