// Numeric ids of the Rastovec string table: messages, status texts, progress texts and command prompts.
#pragma once

namespace rastovec::res {

// Plain enum on purpose: the values convert to unsigned wherever a raw
// string id or command id is expected (status bar, progress window, menus).
//
// IDS_... name a text of the string table.
// ID_...  name a command; its string-table entry, where it has one, is the
//         prompt "status-bar text\ntool tip" shown for the menu item or
//         toolbar button. Commands without a prompt of their own still get
//         a name here so that menus, toolbar and accelerators can use it.
enum StringId : unsigned {
    // ---- Application, frame and status-bar indicators ---------------------
    IDS_INDICATOR_COORDINATES = 101,    // "X 00000, Y 00000" (coordinate pane)
    IDS_INDICATOR_ZOOM = 102,           // "16:1", the zoom pane's widest text
    IDS_MAIN_WINDOW_TITLE = 128,        // "Rasto"
    IDS_DOCUMENT_TEMPLATE = 129,        // document template fields, "\n"-separated
    IDS_APP_TITLE = 57344,              // "Rasto"
    IDS_IDLE_MESSAGE = 57345,           // "Ready" (idle text of the message pane)
    IDS_INDICATOR_CAPS = 59137,         // "CAPS"
    IDS_INDICATOR_NUM = 59138,          // "NUM"
    IDS_INDICATOR_SCRL = 59139,         // "SCRL"

    // ---- Histogram window --------------------------------------------------
    IDS_HISTOGRAM_WINDOW_TITLE = 32802, // "Histogram"

    // ---- Working raster allocation -----------------------------------------
    IDS_ERROR_BAD_IMAGE_SIZE_FMT = 61447,        // "Error: Bad image size (%d,%d)"
    IDS_OUT_OF_STORAGE_NEW_IMAGE = 61448,        // "Out of storage in new image."
    IDS_OUT_OF_STORAGE_NEW_IMAGE_ROW_FMT = 61449, // "Out of storage. New image - row %d"

    // ---- Image and file messages -------------------------------------------
    IDS_IMAGE_DEPTH_TOO_LOW = 61450,             // grey scale needs 8 bits or more
    IDS_ERROR_SAVING_BITMAP = 61453,
    IDS_ERROR_LOADING_BITMAP_MSG = 61454,        // message box text, three lines
    IDS_ERROR_LOADING_BITMAP = 61455,            // status-bar text
    IDS_NO_FILE_EXTENSION = 61456,
    IDS_CANNOT_OPEN_FILE_FOR_SAVING_FMT = 61457, // %s = path
    IDS_NO_VECTOR_DATA = 61458,
    IDS_ERROR_SAVING_VECTOR_FILE = 61459,
    IDS_ERASE_EXISTING_VECTORS_QUERY = 61460,    // Yes/No question
    IDS_ERROR_OPENING_VECTOR_FILE = 61461,
    IDS_CANNOT_OPEN_FILE_FOR_LOADING_FMT = 61462, // %s = path
    IDS_VECTOR_POLYLINE_COUNT_FMT = 61463,       // %d = number of polylines

    // ---- Picture readers: why a PNG or TIFF file is refused, what it holds besides
    IDS_SCAN_TIFF_REFUSED_FMT = 61820,           // %s = the reason
    IDS_SCAN_TIFF_UNREADABLE = 61821,
    IDS_SCAN_TIFF_HEAD_FMT = 61822,              // %s = libtiff's detail
    IDS_SCAN_TIFF_ROW_FMT = 61823,               // %u = row, %u = strip (1-based), %s = why
    IDS_SCAN_TIFF_TILE_FMT = 61824,              // %u, %u = column and row, %u = tile, %s = why
    IDS_SCAN_DATA_BEYOND_END = 61825,
    IDS_SCAN_DATA_DAMAGED = 61826,
    IDS_SCAN_TIFF_TILE_TOO_LARGE_FMT = 61827,    // %u × %u = tile, %s = its rows' size, %s = bound
    IDS_SCAN_TIFF_TILE_SHAPE_FMT = 61828,        // %u × %u = tile
    IDS_SCAN_TIFF_KIND_NOT_READ_FMT = 61829,     // %u bits, %u samples, %u photometric, %u format, %s
    IDS_SCAN_TIFF_SEPARATE_PLANES = 61830,
    IDS_SCAN_TIFF_NO_SIZE = 61831,
    IDS_SCAN_TIFF_NO_COLOUR_MAP = 61832,
    IDS_SCAN_TIFF_NO_SPOOL_FMT = 61833,          // %s = the system's reason
    IDS_SCAN_TIFF_PAGES_FMT = 61834,             // %u = pages
    IDS_SCAN_TIFF_MORE_PAGES = 61835,
    IDS_SCAN_TIFF_NO_DIRECTORY = 61836,
    IDS_SCAN_TIFF_DIRECTORY_BEYOND_END = 61837,
    IDS_SCAN_OUT_OF_MEMORY = 61838,
    IDS_SCAN_PICTURE_TOO_LARGE = 61839,
    IDS_SCAN_PNG_REFUSED_FMT = 61840,            // %s = the reason
    IDS_SCAN_FILE_ENDS_EARLY = 61841,
    IDS_SCAN_UNKNOWN_FAULT = 61842,
    IDS_SCAN_NOT_PNG = 61843,
    IDS_SCAN_STRIP_ENDS_EARLY = 61844,
    IDS_SCAN_STRIP_SHORT = 61845,
    IDS_SCAN_LZW_UNDEFINED_CODE = 61846,
    IDS_SCAN_LZW_TABLE_OVERFLOW = 61847,
    IDS_SCAN_DEFLATE_DAMAGED_FMT = 61848,        // %s = zlib's detail

    // ---- General status texts ----------------------------------------------
    IDS_SAVING = 61469,
    IDS_READY = 61470,
    IDS_WORKING = 61471,
    IDS_OPENING = 61472,

    // ---- View: pen, colour read-out, selection mode ------------------------
    IDS_PEN_CLICK_ON_IMAGE = 61473,
    IDS_PIXEL_COLOUR_FMT = 61474,                // "R %d, G %d, B %d"
    IDS_EDIT_IMAGE_MODE_FMT = 61475,
    IDS_PEN_NEW_VALUE_FMT = 61476,
    IDS_SELECTION_MODE_FMT = 61480,

    // ---- Processing command frame: start, done and failure texts -----------
    IDS_PROCESSING = 61481,
    IDS_GREY_SCALE_DONE = 61482,
    IDS_GREY_SCALE_FAILED = 61483,
    IDS_THRESHOLDING_DONE = 61484,
    IDS_THRESHOLDING_FAILED = 61485,
    IDS_UPDATING_DISPLAY = 61486,
    IDS_THINNING_DONE = 61487,
    IDS_THINNING_FAILED = 61488,
    IDS_VECTORISATION_DONE = 61489,
    IDS_VECTORISATION_FAILED = 61490,
    IDS_EDGE_DETECTION_DONE = 61491,
    IDS_EDGE_DETECTION_FAILED = 61492,

    // ---- Progress window: titles and stage lines ---------------------------
    IDS_PROGRESS_GREY_SCALE = 61503,
    IDS_PROGRESS_THRESHOLD = 61504,
    IDS_PROGRESS_CANNY = 61505,
    IDS_STAGE_INITIALISE = 61506,
    IDS_STAGE_PRE_PROCESS = 61507,
    IDS_STAGE_HYSTERESIS = 61508,
    IDS_STAGE_POST_PROCESS = 61509,
    IDS_STAGE_DONE = 61510,
    IDS_CANNY_OUT_OF_MEMORY = 61511,
    IDS_PROGRESS_VECTORISATION = 61512,
    IDS_CONVERTED_PIXEL_ROWS = 61513,           // "Converted 0 pixel rows..."
    IDS_PROGRESS_THIN_ZHANG_SUEN = 61515,
    IDS_PROGRESS_THIN_STENTIFORD = 61516,
    IDS_PROGRESS_SAVE_VECTOR = 61517,

    // ---- Picture clean-up: negative, levels, despeckle, holes, edges, prune --
    IDS_CLEAN_NO_PICTURE = 61780,                // an image command on no picture or an empty one
    IDS_CLEAN_DEPTH_NOT_TAKEN = 61781,           // a depth other than 1, 4, 8 and 24 bits
    IDS_CLEAN_NO_BACKGROUND_ENTRY = 61782,       // a palette without a background colour to remove ink with
    IDS_CLEAN_NO_INK_ENTRY = 61783,              // a palette without an ink colour to add ink with
    IDS_PROGRESS_NEGATIVE = 61784,
    IDS_PROGRESS_BRIGHTNESS = 61785,
    IDS_PROGRESS_CONTRAST = 61786,
    IDS_PROGRESS_DESPECKLE = 61787,
    IDS_PROGRESS_PRUNE = 61788,
    IDS_PROGRESS_FILL_HOLES = 61789,
    IDS_PROGRESS_SNAP_EDGES = 61790,
    IDS_NEGATIVE_DONE = 61791,
    IDS_NEGATIVE_FAILED = 61792,
    IDS_BRIGHTNESS_DONE = 61793,
    IDS_BRIGHTNESS_FAILED = 61794,
    IDS_CONTRAST_DONE = 61795,
    IDS_CONTRAST_FAILED = 61796,
    IDS_DESPECKLE_DONE_FMT = 61797,              // %lld, %lld = specks removed, holes filled
    IDS_DESPECKLE_FAILED = 61798,
    IDS_PRUNE_DONE_FMT = 61799,                  // %lld = branches removed
    IDS_PRUNE_FAILED = 61800,
    IDS_FILL_HOLES_DONE_FMT = 61801,             // %lld = holes filled
    IDS_FILL_HOLES_FAILED = 61802,
    IDS_SNAP_EDGES_DONE_FMT = 61803,             // %lld = pixels changed
    IDS_SNAP_EDGES_FAILED = 61804,
    IDS_STAGE_FIND_INK = 61805,                  // progress stage: reading the ink
    IDS_STAGE_WRITE_BACK = 61806,                // progress stage: writing the changed pixels

    // ---- Web pages ---------------------------------------------------------
    IDS_OPEN_WEB_PAGE_FAILED_FMT = 61518,        // %S = address (wide string)

    // ---- Vector editing: selection, straightening, splines -----------------
    IDS_SELECT_LINE_BY_MOUSE = 61560,
    IDS_FEATURE_ALREADY_SELECTED_FMT = 61561,    // %d = feature ID
    IDS_SELECTED_FEATURE_FMT = 61562,            // %d = feature ID
    IDS_CLEAR_SELECTION_QUERY = 61563,           // Yes/No question
    IDS_CLEAR_SELECT_DONE = 61564,
    IDS_NOTHING_TO_SELECT = 61565,
    IDS_SELECT_ALL_DONE = 61566,
    IDS_NOTHING_TO_DELETE = 61567,
    IDS_DELETE_SELECTED_QUERY = 61568,           // Yes/No question
    IDS_DELETE_SELECTED_DONE = 61569,
    IDS_UNSELECT_DONE_FMT = 61570,               // %d = feature ID
    IDS_SELECT_POLYLINE_FIRST = 61571,
    IDS_STRAIGHT_FORCED_QUERY = 61572,           // Yes/No question
    IDS_STRAIGHT_CANDIDATE_QUERY_FMT = 61573,    // %d = feature ID; Yes/No/Cancel question
    IDS_CANCELLED = 61574,
    IDS_POLY_TO_STRAIGHT_DONE = 61575,
    IDS_BEZIER_DONE = 61576,

    // ---- Closing documents and the program's command line --------------------
    IDS_SAVE_CHANGES_QUERY_FMT = 61640,          // %s = file name; Yes/No/Cancel question
    IDS_SAVE_VECTORS_QUERY_FMT = 61641,          // %s = file name; Yes/No/Cancel question
    IDS_COMMAND_LINE_USAGE = 61642,              // the text of "rastovec --help"
    IDS_VERSION_FMT = 61643,                     // %s = version number

    // ---- Printing: how the picture is laid on the paper --------------------
    IDS_PRINT_SCALE = 61650,                     // the print dialog's tab and the preview's group
    IDS_PRINT_FIT_TO_PAGE = 61651,
    IDS_PRINT_ONE_TO_ONE = 61652,

    // ---- Undo and redo -----------------------------------------------------
    IDS_UNDO_STEP_FMT = 61660,                   // %s = the step's name
    IDS_REDO_STEP_FMT = 61661,                   // %s = the step's name
    IDS_UNDO_NO_ROOM_QUERY_FMT = 61662,          // %s = the step's name; Yes/No question
    IDS_UNDO_NO_MEMORY = 61663,

    // ---- Scanners (SANE) ----------------------------------------------------
    IDS_SCANNER_NO_SANE = 61940,                    // no SANE library on this system
    IDS_SCANNER_SANE_FAILED_FMT = 61941,            // %s = SANE's reason
    IDS_SCANNER_NO_DEVICES = 61942,
    IDS_SCANNER_UNKNOWN_DEVICE_FMT = 61943,         // %s = device name
    IDS_SCANNER_DEVICE_BUSY_FMT = 61944,            // %s = device name
    IDS_SCANNER_IO_ERROR_FMT = 61945,               // %s = device name
    IDS_SCANNER_CANCELLED = 61946,
    IDS_SCANNER_JAMMED_FMT = 61947,                 // %s = device name
    IDS_SCANNER_NO_DOCUMENTS_FMT = 61948,           // %s = device name
    IDS_SCANNER_COVER_OPEN_FMT = 61949,             // %s = device name
    IDS_SCANNER_ACCESS_DENIED_FMT = 61950,          // %s = device name
    IDS_SCANNER_NO_MEMORY = 61951,
    IDS_SCANNER_DEVICE_FAILED_FMT = 61952,          // %s, %s = device name, SANE's reason
    IDS_SCANNER_UNKNOWN_OPTION_FMT = 61953,         // %s, %s = device name, option name
    IDS_SCANNER_BAD_OPTION_VALUE_FMT = 61954,       // %s, %s, %s = device name, option, value
    IDS_SCANNER_MODE_NOT_OFFERED_FMT = 61955,       // %s, %s = device name, mode
    IDS_SCANNER_RESOLUTION_RANGE_FMT = 61956,       // %s, %d, %d, %d, %d = device, lowest, highest, step, asked
    IDS_SCANNER_RESOLUTION_LIST_FMT = 61957,        // %s, %s, %d = device, the list, asked
    IDS_SCANNER_BAD_PICTURE_FMT = 61958,            // %s = device name
    IDS_SCANNER_PICTURE_TOO_LARGE = 61959,
    IDS_PROGRESS_SCANNER = 61960,
    IDS_SCANNER_READING = 61961,
    IDS_SCANNER_MODE_COLOUR = 61962,
    IDS_SCANNER_MODE_GREY = 61963,
    IDS_SCANNER_MODE_LINEART = 61964,
    IDS_SCANNER_SELECT_SOURCE_TITLE = 61965,
    IDS_SCANNER_SOURCES_LABEL = 61966,
    IDS_SCANNER_OPTIONS_TITLE = 61967,
    IDS_SCANNER_RESOLUTION_LABEL = 61968,
    IDS_SCANNER_MODE_LABEL = 61969,
    IDS_SCANNER_DOCUMENT_TITLE_FMT = 61970,         // %d = how many scans this run made
    IDS_SCANNER_DONE = 61971,
    IDS_SCANNER_FAILED = 61972,
    IDS_SCANNER_SCANNER_LABEL = 61973,
    // ---- Layers of the traced lines ------------------------------------------
    IDS_VECTOR_LAYER_COUNT_FMT = 62020,          // %s, %d = layer name, its polylines
    IDS_VECTOR_NO_LAYER_COUNT_FMT = 62021,       // %d = polylines on no layer
    IDS_TRACE_BAD_WIDTH_CLASSES = 62022,
    // ---- The clipboard -------------------------------------------------------
    IDS_COPIED_LINES_FMT = 61670,                // %d = polylines copied
    IDS_COPIED_PICTURE = 61671,
    IDS_CUT_LINES_FMT = 61672,                   // %d = polylines cut
    IDS_PASTED_LINES_FMT = 61673,                // %d = polylines pasted
    IDS_PASTE_NOTHING = 61674,
    IDS_PASTE_MALFORMED_FMT = 61675,             // %d = the line of the clipboard's text
    IDS_COPY_NO_MEMORY = 61676,

    // ---- The clean-up commands -------------------------------------------------
    IDS_DESKEW_FOUND_FMT = 61680,                // %s = the skew found in degrees

    // ---- Simple edges, deskew and the thinning chains -----------------------
    IDS_PROGRESS_SIMPLE_EDGES = 61860,
    IDS_STAGE_FINDING_EDGES = 61861,
    IDS_SIMPLE_EDGES_DONE = 61862,
    IDS_NOT_ENOUGH_MEMORY_FOR_COMMAND = 61865,
    IDS_PROGRESS_DESKEW = 61866,
    IDS_STAGE_MEASURING_SKEW = 61867,
    IDS_STAGE_ROTATING = 61868,
    IDS_DESKEW_DONE_FMT = 61869,                 // %s = the skew found and corrected (degrees)
    IDS_DESKEW_FAILED = 61870,
    IDS_DESKEW_ANGLE_RANGE = 61871,              // a given angle outside -45 ... 45
    IDS_PROGRESS_THIN_CUSTOM = 61872,
    IDS_PROGRESS_THIN_BEST = 61873,
    IDS_STAGE_MEASURING_STROKES = 61874,
    IDS_STAGE_DESPECKLING = 61875,
    IDS_STAGE_FILLING_HOLES = 61876,
    IDS_STAGE_SNAPPING_EDGES = 61877,
    IDS_STAGE_THINNING = 61878,
    IDS_STAGE_PRUNING = 61879,
    IDS_BEST_COMBINATION_DONE_FMT = 61880,       // %d x 4 = w, speck size, hole area, prune length
    IDS_CUSTOM_PROCESS_DONE = 61881,
    IDS_CHAIN_VALUE_RANGE = 61882,               // a chain value below 0
    IDS_DESKEW_GIVEN_DONE_FMT = 61883,           // %s = the skew given and corrected (degrees)
    IDS_PRUNE_SPURS_NEED_INK = 62000,            // spurs measured without the picture before thinning

    // ---- Georeferencing -----------------------------------------------------
    IDS_GEOREF_BAD_WORLD_FILE_FMT = 62040,       // %s = the world file, %s = why (one below)
    IDS_GEOREF_NOT_A_NUMBER = 62041,
    IDS_GEOREF_WRONG_COUNT = 62042,
    IDS_GEOREF_SINGULAR = 62043,
    IDS_GEOREF_TOO_FEW_POINTS = 62044,
    IDS_GEOREF_UNKNOWN_CRS_FMT = 62045,          // %s = the CRS text given
    IDS_GEOREF_MAP_COORDINATES_QUESTION = 62046,
    IDS_GEOREF_NONE = 62047,
    IDS_ERROR_SAVING_WORLD_FILE = 62048,
    IDS_GEOREF_SET = 62049,
    IDS_GEOREF_CLEARED = 62050,
    IDS_WORLD_FILE_FILTER = 62051,               // a file dialog filter: "name|pattern|...||"
    IDS_GEOREF_RMS_FMT = 62052,                  // %s = the RMS of the residuals in map units
    IDS_GEOREF_PICK_POINT = 62053,
    IDS_GEOREF_POINT_FIELDS = 62054,
    IDS_GEOREF_NOT_FINITE = 62055,
    IDS_GEOREF_NOT_A_FILE = 62056,
    // ---- Elevations of contour lines and the line information window -------
    IDS_ELEVATION_ASSIGNED_FMT = 62080,          // %s = the elevation, %d = polylines given it
    IDS_CONTOUR_MODE_FMT = 62081,                // %s = the elevation the next click gives
    IDS_CONTOUR_LINE_FMT = 62082,                // %d = the line's ID, %s = its elevation, %s = the next
    IDS_CONTOUR_MODE_ENDED = 62083,
    IDS_QUERY_LINE_MODE = 62084,
    IDS_QUERY_LINE_MODE_ENDED = 62085,
    IDS_LINE_INFO_TITLE = 62086,                 // the tool window's caption
    IDS_LINE_INFO_ID = 62087,                    // the tool window's row labels ...
    IDS_LINE_INFO_VERTICES = 62088,
    IDS_LINE_INFO_LENGTH_PIXELS = 62089,
    IDS_LINE_INFO_LENGTH_MAP = 62090,
    IDS_LINE_INFO_ELEVATION = 62091,
    IDS_LINE_INFO_WIDTH = 62092,
    IDS_LINE_INFO_LAYER = 62093,
    IDS_LINE_INFO_NONE = 62094,                  // ... and the value a line does not have
    IDS_ELEVATION_NOTE_SELECTED_FMT = 62095,     // %d = the selected polylines OK gives the elevation
    IDS_ELEVATION_NOTE_NUMBERING = 62096,        // no selection: OK starts numbering by clicks

    // ---- Dialog data exchange (the framework's validation messages) --------
    IDS_PARSE_INT = 61712,                       // a field that must hold an integer
    IDS_PARSE_REAL = 61713,                      // a field that must hold a number
    IDS_PARSE_INT_RANGE_FMT = 61714,             // %s, %s = lowest and highest value
    IDS_PARSE_REAL_RANGE_FMT = 61715,            // %s, %s = lowest and highest value
    IDS_PARSE_BYTE = 61718,                      // a field that must hold an integer 0 ... 255
    IDS_PARSE_UINT = 61719,                      // a field that must hold a positive integer

    // ---- Commands of the program -------------------------------------------
    ID_IMAGE_THIN_ZHANG_SUEN = 32771,
    ID_VECTOR_VECTORISE = 32772,
    ID_EDIT_WITH_PEN = 32773,
    ID_IMAGE_THIN_STENTIFORD = 32776,
    ID_VECTOR_INFORMATION = 32783,
    ID_IMAGE_INFORMATION = 32784,
    ID_WINDOW_DATA_WINDOW = 32786,
    ID_FILE_SAVE_VECTOR_AS = 32787,
    ID_VIEW_SHOW_END_NODES = 32788,
    ID_VIEW_SHOW_LINE_IDS = 32789,
    ID_VIEW_ZOOM_IN = 32790,
    ID_VIEW_ZOOM_OUT = 32791,
    ID_VIEW_ZOOM_RESET = 32792,
    ID_FILE_OPEN_VECTOR = 32793,
    ID_VIEW_ZOOM_MODE = 32795,
    ID_VIEW_SHOW_IMAGE = 32796,
    ID_VIEW_SHOW_VECTORS = 32797,
    ID_IMAGE_GREY_SCALE = 32798,
    ID_VIEW_FILTER_MODE = 32799,
    ID_VIEW_LINES_FILTER = 32800,
    ID_IMAGE_THRESHOLD = 32801,
    ID_VIEW_HISTOGRAM = 32803,
    ID_IMAGE_CANNY = 32807,
    ID_IMAGE_CANNY_PARAMETERS = 32808,
    ID_VECTOR_ONE_TOUCH = 32809,
    ID_VECTOR_ONE_TOUCH_OPTION = 32810,
    ID_HELP_HOME_PAGE = 32813,
    ID_HELP_START_PAGE = 32814,
    ID_HELP_NEWSGROUP = 32815,
    ID_VECTOR_SELECT_BY_CURSOR = 32818,
    ID_VECTOR_CLEAR_SELECT = 32819,
    ID_VECTOR_DELETE_SELECTED = 32820,
    ID_VECTOR_SPLINE_SMOOTH = 32821,
    ID_VECTOR_SELECT_ALL = 32822,
    ID_VECTOR_UNSELECT = 32823,
    ID_VECTOR_POLY_TO_STRAIGHT = 32824,
    ID_FILE_REVERT_REOPEN = 32826,
    ID_VECTOR_STRAIGHT_OPTION = 32827,
    ID_VECTOR_REDUCTION_OPTION = 32829,
    ID_HELP_PRO_EDITION = 32832,
    ID_VIEW_REDRAW = 32833,

    // Professional-edition entries: no handler, shown disabled.
    ID_VECTOR_ASSIGN_ELEVATION = 32834,
    ID_VIEW_SHOW_ELEVATION = 32836,
    ID_IMAGE_ERASER = 32839,
    ID_IMAGE_PEN_BRUSH = 32840,
    ID_IMAGE_REMOVE_NOISE = 32841,
    ID_IMAGE_PRUNE = 32842,
    ID_VECTOR_QUERY_LINE_INFO = 32844,
    ID_VIEW_SHOW_LINE_COLOUR = 32849,
    ID_IMAGE_NEGATIVE = 32850,
    ID_IMAGE_BRIGHTNESS = 32851,
    ID_IMAGE_CONTRAST = 32852,
    ID_IMAGE_THIN_BEST_COMBINATION = 32854,
    ID_IMAGE_EDGE_SIMPLE = 32856,
    ID_IMAGE_FILL_HOLES = 32862,
    ID_IMAGE_SNAP_EDGES = 32863,
    ID_IMAGE_THIN_CUSTOM = 32866,
    ID_VECTOR_GEOREFERENCE = 32868,
    ID_FILE_SAVE_WORLD_FILE = 32869,
    ID_FILE_TWAIN_ACQUIRE = 32871,
    ID_FILE_TWAIN_SELECT_SOURCE = 32872,

    // ---- Commands of this program's own navigation ---------------------------
    ID_VIEW_ZOOM_FIT = 32900,
    ID_EDIT_REDO = 32901,
    ID_IMAGE_DESKEW = 32902,
    ID_VECTOR_TRACING_OPTIONS = 32903,
    ID_VIEW_SHOW_LINE_WIDTHS = 32904,

    // ---- Framework commands and control bars -------------------------------
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN_IMAGE = 57601,
    ID_FILE_CLOSE_IMAGE = 57602,
    ID_FILE_SAVE_IMAGE = 57603,
    ID_FILE_SAVE_IMAGE_AS = 57604,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_FILE_MRU_FILE1 = 57616,
    ID_FILE_MRU_FILE2 = 57617,
    ID_FILE_MRU_FILE3 = 57618,
    ID_FILE_MRU_FILE4 = 57619,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_WINDOW_NEW = 57648,
    ID_WINDOW_ARRANGE = 57649,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE = 57651,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};

} // namespace rastovec::res
