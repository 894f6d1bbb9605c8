// Rastovec string table: every user-visible text with its numeric id.
//
// Texts are kept byte for byte as the program shows them, including the
// spelling of a few messages. Command prompts have the form
// "status-bar text\ntool tip"; a prompt without "\n" has no tool tip, and a
// prompt that starts with "\n" has only a tool tip.

#include "res/string_table.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

#include "res/string_ids.h"

namespace rastovec::res {
namespace {

// The entries in any order, grouped by use; kStrings below is the same table sorted by id
// at compile time. An id twice fails the build.
constexpr StringEntry kEntries[] = {
    // Status-bar coordinate pane, main window and document template.
    {IDS_INDICATOR_COORDINATES, "X 00000, Y 00000"},
    {IDS_INDICATOR_ZOOM, "16:1"},
    {IDS_MAIN_WINDOW_TITLE, "Rasto"},
    // Window title (empty), document name, new-file name, filter name (empty),
    // filter extension, registry file-type id, registry file-type name.
    {IDS_DOCUMENT_TEMPLATE, "\nRasto\nRasto\n\n.BMP\nRasto.Document\nRasto Document"},

    // Simple edges, deskew and the thinning chains.
    {IDS_PROGRESS_SIMPLE_EDGES, "Edge Detection - Simple Method"},
    {IDS_STAGE_FINDING_EDGES, "Finding edges..."},
    {IDS_SIMPLE_EDGES_DONE, "Simple edge detection done"},
    {IDS_NOT_ENOUGH_MEMORY_FOR_COMMAND, "There is not enough memory for this command."},
    {IDS_PROGRESS_DESKEW, "Deskew"},
    {IDS_STAGE_MEASURING_SKEW, "Measuring the skew..."},
    {IDS_STAGE_ROTATING, "Rotating the picture..."},
    {IDS_DESKEW_DONE_FMT, "Deskew done: a skew of %s degrees found and corrected"},
    {IDS_DESKEW_GIVEN_DONE_FMT, "Deskew done: a skew of %s degrees corrected"},
    {IDS_PRUNE_SPURS_NEED_INK,
     "Spurs are measured against the stroke width of the picture before thinning, which this run does not have: no spur is dropped."},
    {IDS_DESKEW_FAILED, "Error: Deskew failed."},
    {IDS_DESKEW_ANGLE_RANGE, "The angle must lie between -45 and 45 degrees."},
    {IDS_PROGRESS_THIN_CUSTOM, "Thinning - Custom Process"},
    {IDS_PROGRESS_THIN_BEST, "Thinning - Best Combination"},
    {IDS_STAGE_MEASURING_STROKES, "Measuring the stroke width..."},
    {IDS_STAGE_DESPECKLING, "Despeckling..."},
    {IDS_STAGE_FILLING_HOLES, "Filling holes..."},
    {IDS_STAGE_SNAPPING_EDGES, "Snapping edges..."},
    {IDS_STAGE_THINNING, "Thinning..."},
    {IDS_STAGE_PRUNING, "Pruning..."},
    {IDS_BEST_COMBINATION_DONE_FMT,
     "Best Combination done: stroke width %d, despeckle %d, fill holes %d, snap edges, prune %d"},
    {IDS_CUSTOM_PROCESS_DONE, "Custom thinning done"},
    {IDS_CHAIN_VALUE_RANGE, "Each value of the chain must be 0 or more."},

    // Command prompts.
    {ID_IMAGE_THIN_ZHANG_SUEN, "\nThinning - Zhang & Suen Method"},
    {ID_EDIT_WITH_PEN, "Pen to edit image pixel by pixel\nEdit with Pen"},
    {ID_IMAGE_THIN_STENTIFORD, "\nThinning - Stentiford Method"},
    {ID_VECTOR_INFORMATION, "Vector information\nVector Information"},
    {ID_IMAGE_INFORMATION, "Image Information\nImage Information"},
    {ID_WINDOW_DATA_WINDOW, "Data Window\nData Window"},
    {ID_FILE_SAVE_VECTOR_AS, "\nSave Vector As"},
    {ID_VIEW_SHOW_END_NODES, "Show line end nodes\nShow End Nodes"},
    {ID_VIEW_SHOW_LINE_IDS, "Show line IDs\nShow Line IDs"},
    {ID_VIEW_ZOOM_IN, "Zoom In\nZoom In"},
    {ID_VIEW_ZOOM_OUT, "Zoom Out\nZoom Out"},
    {ID_VIEW_ZOOM_RESET, "Reset to normal view (1:1)\nReset"},
    {ID_FILE_OPEN_VECTOR, "\nOpen Vector"},
    {ID_VIEW_ZOOM_MODE, "Zoom In/Out\nZoom In/Out"},
    {ID_VIEW_SHOW_IMAGE, "Show Image\nShow Image"},
    {ID_VIEW_SHOW_VECTORS, "Show Vector\nShow Vector"},
    {ID_IMAGE_GREY_SCALE, "Convert to grey scale image\nGrey Scale"},
    {ID_VIEW_FILTER_MODE, "Vector Show Filter\nVector Show Filter"},
    {ID_VIEW_LINES_FILTER, "Set Vector Show Filter\nSet Vector Show Filter"},
    {ID_IMAGE_THRESHOLD, "Image Thresholding\nThreshold"},
    {IDS_HISTOGRAM_WINDOW_TITLE, "Histogram"},
    {ID_VIEW_HISTOGRAM, "Histogram\nHistogram"},
    {ID_IMAGE_CANNY, "\nEdge Detection - Canny Method"},
    {ID_VECTOR_ONE_TOUCH, "\nOne-Touch Vectorisation"},
    {ID_VECTOR_SPLINE_SMOOTH, "Apply spline to selected features"},
    {ID_VECTOR_POLY_TO_STRAIGHT,
     "Convert the selected polyline to straight line (begin & end point only)"},
    {ID_HELP_PRO_EDITION,
     "About Rastovec Professinal Edition\nAbout Rastovec Professinal Edition"},
    {ID_VIEW_REDRAW, "Redraw\nRedraw"},
    {ID_VIEW_ZOOM_FIT, "Zoom so that the whole picture fits the window\nFit to Window"},
    {ID_EDIT_REDO, "Do the last undone change again\nRedo"},
    {ID_IMAGE_DESKEW, "Straighten a scan whose line work is skewed\nDeskew"},
    {ID_VIEW_SHOW_LINE_WIDTHS, "Draw each line as wide as its measured stroke\nShow Line Widths"},
    {ID_VECTOR_TRACING_OPTIONS, "Line widths, true arcs, junctions, joins and layers of the traced lines\nTracing Options"},

    // Application title and idle text of the message pane.
    {IDS_APP_TITLE, "Rasto"},
    {IDS_IDLE_MESSAGE, "Ready"},

    // Keyboard-state panes of the status bar.
    {IDS_INDICATOR_CAPS, "CAPS"},
    {IDS_INDICATOR_NUM, "NUM"},
    {IDS_INDICATOR_SCRL, "SCRL"},

    // Working raster allocation.
    {IDS_ERROR_BAD_IMAGE_SIZE_FMT, "Error: Bad image size (%d,%d)"},
    {IDS_OUT_OF_STORAGE_NEW_IMAGE, "Out of storage in new image."},
    {IDS_OUT_OF_STORAGE_NEW_IMAGE_ROW_FMT, "Out of storage. New image - row %d"},

    // Image and file messages.
    {IDS_IMAGE_DEPTH_TOO_LOW, "Image depth must be greater than 8 bits."},
    {IDS_ERROR_SAVING_BITMAP, "Error Saving Bitmap File"},
    {IDS_ERROR_LOADING_BITMAP_MSG,
     "Error Loading Bitmap File\nIt might be corrupted or\nnot a Windows BMP RGB-subtype file."},
    {IDS_ERROR_LOADING_BITMAP, "Error Loading Bitmap File"},
    {IDS_NO_FILE_EXTENSION, "File extension not sepecified"},
    {IDS_CANNOT_OPEN_FILE_FOR_SAVING_FMT, "Unable to open file for saving:\n%s"},
    {IDS_NO_VECTOR_DATA, "No vector data found."},
    {IDS_ERROR_SAVING_VECTOR_FILE, "Error Saving Vector File"},
    {IDS_ERASE_EXISTING_VECTORS_QUERY, "Erase existing vector data?"},
    {IDS_ERROR_OPENING_VECTOR_FILE, "Error Opening Vector File"},
    {IDS_CANNOT_OPEN_FILE_FOR_LOADING_FMT, "Unable to open file for Loading:\n%s"},
    {IDS_VECTOR_POLYLINE_COUNT_FMT, "Total number vector polylines is %d"},

    // Picture readers: why a PNG or TIFF file is refused (after "PNG file refused: " or
    // "TIFF file refused: "), and the warning of a file of several pages.
    {IDS_SCAN_TIFF_REFUSED_FMT, "TIFF file refused: %s"},
    {IDS_SCAN_TIFF_UNREADABLE, "not a readable TIFF file"},
    {IDS_SCAN_TIFF_HEAD_FMT, "its header or first directory cannot be read (%s)"},
    {IDS_SCAN_TIFF_ROW_FMT, "row %u (in strip %u) cannot be decoded: %s"},
    {IDS_SCAN_TIFF_TILE_FMT, "the tile at column %u, row %u (tile %u) cannot be decoded: %s"},
    {IDS_SCAN_DATA_BEYOND_END, "its data lies beyond the end of the file (the file is cut short or damaged)"},
    {IDS_SCAN_DATA_DAMAGED, "the data is damaged"},
    {IDS_SCAN_TIFF_TILE_TOO_LARGE_FMT,
     "its tiles of %u x %u pixels are too large: their rows inside the picture take %s, more than the %s "
     "a tile may take"},
    {IDS_SCAN_TIFF_TILE_SHAPE_FMT,
     "its tiles of %u x %u pixels cannot be read (a tile's width must be a multiple of 16, its height above 0)"},
    {IDS_SCAN_TIFF_KIND_NOT_READ_FMT,
     "this kind of TIFF is not read (%u bits, %u samples, photometric %u, sample format %u%s)"},
    {IDS_SCAN_TIFF_SEPARATE_PLANES, ", separate planes"},
    {IDS_SCAN_TIFF_NO_SIZE, "the picture size is missing"},
    {IDS_SCAN_TIFF_NO_COLOUR_MAP, "the colour map is missing"},
    {IDS_SCAN_TIFF_NO_SPOOL_FMT, "a stream is read as TIFF through a temporary file, which cannot be made (%s)"},
    {IDS_SCAN_TIFF_PAGES_FMT, "The TIFF file holds %u pages; only the first is read."},
    {IDS_SCAN_TIFF_MORE_PAGES, "The TIFF file holds several pages; only the first is read."},
    {IDS_SCAN_TIFF_NO_DIRECTORY, "its header points to no picture directory"},
    {IDS_SCAN_OUT_OF_MEMORY, "out of memory"},
    {IDS_SCAN_PICTURE_TOO_LARGE, "picture too large"},
    {IDS_SCAN_PNG_REFUSED_FMT, "PNG file refused: %s"},
    {IDS_SCAN_FILE_ENDS_EARLY, "the file ends early"},
    {IDS_SCAN_UNKNOWN_FAULT, "unknown fault"},
    {IDS_SCAN_NOT_PNG, "not a PNG file"},
    {IDS_SCAN_STRIP_ENDS_EARLY, "the data ends before the strip's last row"},
    {IDS_SCAN_STRIP_SHORT, "the strip holds fewer rows than asked for"},
    {IDS_SCAN_LZW_UNDEFINED_CODE, "the LZW data is damaged (a code that is not yet defined)"},
    {IDS_SCAN_LZW_TABLE_OVERFLOW, "the LZW data is damaged (its table overflows)"},
    {IDS_SCAN_DEFLATE_DAMAGED_FMT, "the Deflate data is damaged (%s)"},
    {IDS_SCAN_TIFF_DIRECTORY_BEYOND_END,
     "its header points to a picture directory beyond the end of the file (the file is cut short or damaged)"},

    // General status texts.
    {IDS_SAVING, "Saving..."},
    {IDS_READY, "Ready"},
    {IDS_WORKING, "Working..."},
    {IDS_OPENING, "Opening..."},

    // View: pen, colour read-out, selection mode.
    {IDS_PEN_CLICK_ON_IMAGE, "Please click on the image..."},
    {IDS_PIXEL_COLOUR_FMT, "R %d, G %d, B %d"},
    {IDS_EDIT_IMAGE_MODE_FMT, "Edit Image Mode = %d"},
    {IDS_PEN_NEW_VALUE_FMT, "New value is R %d, G %d, B %d"},
    {IDS_SELECTION_MODE_FMT, "Selection mode = %d"},

    // Processing commands: start, done and failure texts.
    {IDS_PROCESSING, "Processing..."},
    {IDS_GREY_SCALE_DONE, "Grey Scale done."},
    {IDS_GREY_SCALE_FAILED, "Error: Grey Scale failed."},
    {IDS_THRESHOLDING_DONE, "Thresholding done."},
    {IDS_THRESHOLDING_FAILED, "Error: Thresholding failed."},
    {IDS_UPDATING_DISPLAY, "Updating display..."},
    {IDS_THINNING_DONE, "Thinning done."},
    {IDS_THINNING_FAILED, "Error: Thinning failed."},
    {IDS_VECTORISATION_DONE, "Vectorisation done."},
    {IDS_VECTORISATION_FAILED, "Error: Vectorisation failed."},
    {IDS_EDGE_DETECTION_DONE, "Edge Detection done."},
    {IDS_EDGE_DETECTION_FAILED, "Error: Edge Detection failed."},

    // Progress window: titles and stage lines.
    {IDS_PROGRESS_GREY_SCALE, "Grey Scale"},
    {IDS_PROGRESS_THRESHOLD, "Threshold"},
    {IDS_PROGRESS_CANNY, "Edge Detection - Canny"},
    {IDS_STAGE_INITIALISE, "Initialise..."},
    {IDS_STAGE_PRE_PROCESS, "Pre-process..."},
    {IDS_STAGE_HYSTERESIS, "Hysteresis thresholding..."},
    {IDS_STAGE_POST_PROCESS, "Post-process..."},
    {IDS_STAGE_DONE, "Done."},
    {IDS_CANNY_OUT_OF_MEMORY, "There is not enough memory to do Canny Edge Detection"},
    {IDS_PROGRESS_VECTORISATION, "Vectorisation"},
    {IDS_CONVERTED_PIXEL_ROWS, "Converted 0 pixel rows..."},
    {IDS_PROGRESS_THIN_ZHANG_SUEN, "Thinning - Zhang-Suen"},
    {IDS_PROGRESS_THIN_STENTIFORD, "Thinning - Stentiford"},
    {IDS_PROGRESS_SAVE_VECTOR, "Save Vector..."},

    // Picture clean-up: messages, progress titles and stages, done and failure texts.
    {IDS_CLEAN_NO_PICTURE, "There is no picture to work on."},
    {IDS_CLEAN_DEPTH_NOT_TAKEN, "This command works on pictures of 1, 4, 8 or 24 bits."},
    {IDS_CLEAN_NO_BACKGROUND_ENTRY, "The picture's colour table has no background colour to remove ink with."},
    {IDS_CLEAN_NO_INK_ENTRY, "The picture's colour table has no ink colour to add ink with."},
    {IDS_PROGRESS_NEGATIVE, "Negative"},
    {IDS_PROGRESS_BRIGHTNESS, "Brightness"},
    {IDS_PROGRESS_CONTRAST, "Contrast"},
    {IDS_PROGRESS_DESPECKLE, "Despeckle"},
    {IDS_PROGRESS_PRUNE, "Prune"},
    {IDS_PROGRESS_FILL_HOLES, "Fill Holes"},
    {IDS_PROGRESS_SNAP_EDGES, "Snap Edges"},
    {IDS_NEGATIVE_DONE, "Negative done."},
    {IDS_NEGATIVE_FAILED, "Error: Negative failed."},
    {IDS_BRIGHTNESS_DONE, "Brightness done."},
    {IDS_BRIGHTNESS_FAILED, "Error: Brightness failed."},
    {IDS_CONTRAST_DONE, "Contrast done."},
    {IDS_CONTRAST_FAILED, "Error: Contrast failed."},
    {IDS_DESPECKLE_DONE_FMT, "Despeckle done: %lld specks removed, %lld holes filled."},
    {IDS_DESPECKLE_FAILED, "Error: Despeckle failed."},
    {IDS_PRUNE_DONE_FMT, "Prune done: %lld branches removed."},
    {IDS_PRUNE_FAILED, "Error: Prune failed."},
    {IDS_FILL_HOLES_DONE_FMT, "Fill Holes done: %lld holes filled."},
    {IDS_FILL_HOLES_FAILED, "Error: Fill Holes failed."},
    {IDS_SNAP_EDGES_DONE_FMT, "Snap Edges done: %lld pixels changed."},
    {IDS_SNAP_EDGES_FAILED, "Error: Snap Edges failed."},
    {IDS_STAGE_FIND_INK, "Reading the ink..."},
    {IDS_STAGE_WRITE_BACK, "Writing the changed pixels..."},

    // Web pages.
    {IDS_OPEN_WEB_PAGE_FAILED_FMT,
     "Unable to open the web page in your Browser.\nPlease point your web browser to:\n%S"},

    // Vector editing: selection, straightening, splines.
    {IDS_SELECT_LINE_BY_MOUSE, "Please select a line by using mouse"},
    {IDS_FEATURE_ALREADY_SELECTED_FMT, "Feature id = %d has already been selected."},
    {IDS_SELECTED_FEATURE_FMT, "Selected feature id = %d"},
    {IDS_CLEAR_SELECTION_QUERY, "Do you want to clear all the selection?"},
    {IDS_CLEAR_SELECT_DONE, "Clear select done."},
    {IDS_NOTHING_TO_SELECT, "Nothing to select."},
    {IDS_SELECT_ALL_DONE, "Select all features done."},
    {IDS_NOTHING_TO_DELETE, "Nothing to delete."},
    {IDS_DELETE_SELECTED_QUERY, "Do you want to delete all the selected features?"},
    {IDS_DELETE_SELECTED_DONE, "Delete selected features done."},
    {IDS_UNSELECT_DONE_FMT, "Unselect Feature ID = %d done."},
    {IDS_SELECT_POLYLINE_FIRST, "Please select at least one polyline first."},
    {IDS_STRAIGHT_FORCED_QUERY,
     "Rastovec will convert all the selected polylines to straight lines.\nDo you want to continue?"},
    {IDS_STRAIGHT_CANDIDATE_QUERY_FMT,
     "I think line %d could be a straight line.\nDo you want to convert it into a straight line?"},
    {IDS_CANCELLED, "Cancelled."},
    {IDS_POLY_TO_STRAIGHT_DONE, "Poly to Straight Line done."},
    {IDS_BEZIER_DONE, "Polyline to Bezier Curve done."},

    // Closing documents and the program's command line.
    {IDS_SAVE_CHANGES_QUERY_FMT, "Save changes to %s?"},
    {IDS_SAVE_VECTORS_QUERY_FMT,
     "The vector lines of %s have changed since they were last saved.\n"
     "Do you want to save them?"},
    {IDS_COMMAND_LINE_USAGE,
     "Usage: rastovec [OPTION] [FILE.BMP]...\n"
     "Opens each picture file in a window of its own.\n"
     "\n"
     "  --help     show this help and exit\n"
     "  --version  show the version and exit\n"},
    {IDS_VERSION_FMT, "rastovec %s\n"},

    // Printing.
    {IDS_PRINT_SCALE, "Scale"},
    {IDS_PRINT_FIT_TO_PAGE, "Fit to Page"},
    {IDS_PRINT_ONE_TO_ONE, "1:1 (one pixel per printer dot)"},

    // Undo and redo.
    {IDS_UNDO_STEP_FMT, "&Undo %s\tCtrl+Z"},
    {IDS_REDO_STEP_FMT, "&Redo %s\tCtrl+Y"},
    {IDS_UNDO_NO_ROOM_QUERY_FMT,
     "There is not enough memory to keep %s for Undo.\nDo it anyway? It cannot be undone then."},
    {IDS_UNDO_NO_MEMORY, "There is not enough memory to undo or redo the step now."},

    // Scanners (SANE).
    {IDS_SCANNER_NO_SANE,
     "Scanning needs the SANE scanner library (package libsane1), which is not installed on this system."},
    {IDS_SCANNER_SANE_FAILED_FMT, "The SANE scanner library could not be started: %s."},
    {IDS_SCANNER_NO_DEVICES,
     "No scanner was found. Check that the scanner is connected and switched on, and that SANE "
     "knows it (scanimage -L lists the scanners SANE finds)."},
    {IDS_SCANNER_UNKNOWN_DEVICE_FMT, "There is no scanner called \"%s\"."},
    {IDS_SCANNER_DEVICE_BUSY_FMT, "The scanner %s is busy. Try again when it is free."},
    {IDS_SCANNER_IO_ERROR_FMT,
     "The scanner %s stopped answering (input/output error). Check its cable or its network connection."},
    {IDS_SCANNER_CANCELLED, "The scan was cancelled."},
    {IDS_SCANNER_JAMMED_FMT, "The paper is jammed in the document feeder of the scanner %s."},
    {IDS_SCANNER_NO_DOCUMENTS_FMT, "There is no document in the document feeder of the scanner %s."},
    {IDS_SCANNER_COVER_OPEN_FMT, "The cover of the scanner %s is open."},
    {IDS_SCANNER_ACCESS_DENIED_FMT,
     "Access to the scanner %s was denied. You may need to be in the group that may use scanners."},
    {IDS_SCANNER_NO_MEMORY, "There is not enough memory for the scan."},
    {IDS_SCANNER_DEVICE_FAILED_FMT, "The scanner %s failed: %s."},
    {IDS_SCANNER_UNKNOWN_OPTION_FMT, "The scanner %s has no option called \"%s\"."},
    {IDS_SCANNER_BAD_OPTION_VALUE_FMT, "The scanner %s does not take \"%s\" for its option %s."},
    {IDS_SCANNER_MODE_NOT_OFFERED_FMT, "The scanner %s cannot scan in %s."},
    {IDS_SCANNER_RESOLUTION_RANGE_FMT,
     "The scanner %s takes resolutions from %d to %d dpi in steps of %d, not %d dpi."},
    {IDS_SCANNER_RESOLUTION_LIST_FMT, "The scanner %s takes the resolutions %s dpi, not %d dpi."},
    {IDS_SCANNER_BAD_PICTURE_FMT, "The scanner %s sent a picture in a form this program cannot read."},
    {IDS_SCANNER_PICTURE_TOO_LARGE, "The scanned picture is too large to be kept in memory."},
    {IDS_PROGRESS_SCANNER, "Scanning"},
    {IDS_SCANNER_READING, "Reading the page from the scanner..."},
    {IDS_SCANNER_MODE_COLOUR, "Colour"},
    {IDS_SCANNER_MODE_GREY, "Grey"},
    {IDS_SCANNER_MODE_LINEART, "Line art"},
    {IDS_SCANNER_SELECT_SOURCE_TITLE, "Select Source"},
    {IDS_SCANNER_SOURCES_LABEL, "Scanners:"},
    {IDS_SCANNER_OPTIONS_TITLE, "Scan"},
    {IDS_SCANNER_RESOLUTION_LABEL, "Resolution (dpi):"},
    {IDS_SCANNER_MODE_LABEL, "Mode:"},
    {IDS_SCANNER_DOCUMENT_TITLE_FMT, "Scan %d"},
    {IDS_SCANNER_DONE, "Scan done."},
    {IDS_SCANNER_FAILED, "Error: Scanning failed."},
    {IDS_SCANNER_SCANNER_LABEL, "Scanner:"},
    // Layers of the traced lines.
    {IDS_VECTOR_LAYER_COUNT_FMT, "Layer %s: %d"},
    {IDS_VECTOR_NO_LAYER_COUNT_FMT, "On no layer: %d"},
    {IDS_TRACE_BAD_WIDTH_CLASSES,
     "Please enter the width classes as ascending stroke widths in pixels (above 0, up to 1000) separated by commas, "
     "or leave the field empty."},
    // The clipboard.
    {IDS_COPIED_LINES_FMT, "%d polylines copied."},
    {IDS_COPIED_PICTURE, "Picture copied."},
    {IDS_CUT_LINES_FMT, "%d polylines cut."},
    {IDS_PASTED_LINES_FMT, "%d polylines pasted."},
    {IDS_PASTE_NOTHING, "The clipboard holds no polylines and no picture."},
    {IDS_PASTE_MALFORMED_FMT,
     "The polylines on the clipboard cannot be read: line %d holds a coordinate that is no number."},
    {IDS_COPY_NO_MEMORY, "There is not enough memory to copy the picture."},

    // The clean-up commands.
    {IDS_DESKEW_FOUND_FMT, "The line work is skewed by %s degrees."},

    // Elevations of contour lines and the line information window.
    {IDS_ELEVATION_ASSIGNED_FMT, "Elevation %s given to %d polylines."},
    {IDS_CONTOUR_MODE_FMT,
     "Click the contour lines one after another; the next gets elevation %s. Right button ends."},
    {IDS_CONTOUR_LINE_FMT, "Line %d at elevation %s; the next gets %s."},
    {IDS_CONTOUR_MODE_ENDED, "Contour numbering ended."},
    {IDS_QUERY_LINE_MODE, "Click a polyline to see its information. Right button ends."},
    {IDS_QUERY_LINE_MODE_ENDED, "Line query ended."},
    {IDS_LINE_INFO_TITLE, "Line Information"},
    {IDS_LINE_INFO_ID, "ID"},
    {IDS_LINE_INFO_VERTICES, "Vertices"},
    {IDS_LINE_INFO_LENGTH_PIXELS, "Length (pixels)"},
    {IDS_LINE_INFO_LENGTH_MAP, "Length (map units)"},
    {IDS_LINE_INFO_ELEVATION, "Elevation (Z)"},
    {IDS_LINE_INFO_WIDTH, "Width (pixels)"},
    {IDS_LINE_INFO_LAYER, "Layer"},
    {IDS_LINE_INFO_NONE, "\u2014"},
    {IDS_ELEVATION_NOTE_SELECTED_FMT, "OK gives the %d selected polylines this elevation."},
    {IDS_ELEVATION_NOTE_NUMBERING,
     "No polyline is selected: after OK, each polyline you click gets the elevation, which then "
     "grows by the step. Right button ends."},

    // Dialog data exchange: the framework's validation messages.
    {IDS_PARSE_INT, "Please enter an integer."},
    {IDS_PARSE_REAL, "Please enter a number."},
    {IDS_PARSE_INT_RANGE_FMT, "Please enter an integer between %s and %s."},
    {IDS_PARSE_REAL_RANGE_FMT, "Please enter a number between %s and %s."},
    {IDS_PARSE_BYTE, "Please enter an integer between 0 and 255."},
    {IDS_PARSE_UINT, "Please enter a positive integer."},
    {IDS_GEOREF_BAD_WORLD_FILE_FMT, "The world file %s cannot be used: %s\nThe image stays in pixel coordinates."},
    {IDS_GEOREF_NOT_A_NUMBER, "a value in it is not a number."},
    {IDS_GEOREF_WRONG_COUNT, "it does not hold six numbers."},
    {IDS_GEOREF_SINGULAR, "The transformation cannot be inverted: a scale is zero or both axes lie on one line."},
    {IDS_GEOREF_TOO_FEW_POINTS, "At least three control points that do not lie on one line are needed."},
    {IDS_GEOREF_UNKNOWN_CRS_FMT, "Unknown coordinate reference system: %s\nGive EPSG:code or WKT."},
    {IDS_GEOREF_MAP_COORDINATES_QUESTION,
     "The image is georeferenced.\nWrite map coordinates? (No writes pixel coordinates.)"},
    {IDS_GEOREF_NONE, "The image is not georeferenced."},
    {IDS_ERROR_SAVING_WORLD_FILE, "Error Saving World File"},
    {IDS_GEOREF_SET, "Georeferenced"},
    {IDS_GEOREF_CLEARED, "Georeferencing removed"},
    {IDS_WORLD_FILE_FILTER, "World Files|*.wld *.tfw *.tifw *.pgw *.pngw *.bpw *.bmpw|All Files|*||"},
    {IDS_GEOREF_RMS_FMT, "RMS: %s"},
    {IDS_GEOREF_PICK_POINT, "Click the image at the control point"},
    {IDS_GEOREF_POINT_FIELDS, "Give the control point's pixel X, Y and map X, Y as numbers."},
    {IDS_GEOREF_NOT_FINITE, "A control point's coordinate is not a finite number."},
    {IDS_GEOREF_NOT_A_FILE, "it is not a regular file."},

    // Prompts of the menu items and toolbar buttons that have no other entry, in the form
    // "status-bar text\ntool tip"; the wording is our own. The tool tip is the short name of
    // the command as the item or button names it.
    {ID_VECTOR_VECTORISE, "Vectorise the thinned image\nVectorise"},
    {ID_IMAGE_CANNY_PARAMETERS, "Set the parameters of Canny edge detection\nCanny's Parameters"},
    {ID_VECTOR_ONE_TOUCH_OPTION,
     "Choose the method of one-touch vectorisation and the image shown afterwards\n"
     "Set One-Touch Option"},
    {ID_HELP_HOME_PAGE, "Open the Rastovec home page in the web browser\nRastovec Homepage"},
    {ID_HELP_START_PAGE, "Open the help pages in the web browser\nHelp"},
    {ID_HELP_NEWSGROUP, "Open the Rastovec user group in the web browser\nRastovec NewsGroup"},
    {ID_VECTOR_SELECT_BY_CURSOR, "Select polylines by clicking them\nSelect by Cursor"},
    {ID_VECTOR_CLEAR_SELECT, "Clear the selection\nClear Select"},
    {ID_VECTOR_DELETE_SELECTED, "Delete the selected polylines\nDelete Selected Features"},
    {ID_VECTOR_SELECT_ALL, "Select every polyline\nSelect All Features"},
    {ID_VECTOR_UNSELECT, "Take the last selected polyline out of the selection\nUnSelect"},
    {ID_FILE_REVERT_REOPEN,
     "Reload the image from its file, discarding every change\nRevert/Reopen"},
    {ID_VECTOR_STRAIGHT_OPTION,
     "Set how polylines are converted to straight lines\nPoly To Straight Line Option"},
    {ID_VECTOR_REDUCTION_OPTION,
     "Set polyline smoothing and reduction, and show the last vectorisation's statistics\n"
     "Polyline Reduction Option"},
    // Professional-edition entries: shown disabled, but they still explain themselves.
    {ID_VECTOR_ASSIGN_ELEVATION,
     "Assign an elevation (Z value) to the selected polylines, or to the polylines clicked one "
     "after another\nAssign Elevation"},
    {ID_VIEW_SHOW_ELEVATION, "Show the elevation (Z value) of each polyline\nShow Elevation"},
    {ID_IMAGE_ERASER, "Erase parts of the image with the mouse\nEraser"},
    {ID_IMAGE_PEN_BRUSH, "Paint on the image with a brush\nPen Brush"},
    {ID_IMAGE_REMOVE_NOISE, "Remove specks of noise from the image\nDespeckle"},
    {ID_IMAGE_PRUNE, "Cut short spurs off the thinned image\nPrune"},
    {ID_VECTOR_QUERY_LINE_INFO, "Show the information of one polyline\nQuery Line Info"},
    {ID_VIEW_SHOW_LINE_COLOUR, "Draw each polyline in its own colour\nShow Line Colour"},
    {ID_IMAGE_NEGATIVE, "Turn the image into its negative\nNegative"},
    {ID_IMAGE_BRIGHTNESS, "Change the brightness of the image\nBrightness"},
    {ID_IMAGE_CONTRAST, "Change the contrast of the image\nContrast"},
    {ID_IMAGE_THIN_BEST_COMBINATION,
     "Thin the image with the best combination of methods\nThinning - Best Combination"},
    {ID_IMAGE_EDGE_SIMPLE, "Detect edges with the simple method\nEdge Detection - Simple Method"},
    {ID_IMAGE_FILL_HOLES, "Fill small holes in the image\nFill Holes"},
    {ID_IMAGE_SNAP_EDGES, "Snap the edges of the image\nSnap Edges"},
    {ID_IMAGE_THIN_CUSTOM, "Thin the image with a process of your own\nThinning - Custom Process"},
    {ID_VECTOR_GEOREFERENCE,
     "Scale and offset the polylines to map coordinates\nGeoreference"},
    {ID_FILE_SAVE_WORLD_FILE, "Save the world file of the image\nSave World File As"},
    {ID_FILE_TWAIN_ACQUIRE, "Import an image from a TWAIN scanner\nImport from TWAIN Scanner"},
    {ID_FILE_TWAIN_SELECT_SOURCE, "Select the TWAIN scanner to import from\nSelect TWAIN Source"},
    // Framework commands.
    {ID_FILE_OPEN_IMAGE, "Open an image file\nOpen Image"},
    {ID_FILE_CLOSE_IMAGE, "Close the active image\nClose Image"},
    {ID_FILE_SAVE_IMAGE, "Save the active image\nSave Image"},
    {ID_FILE_SAVE_IMAGE_AS, "Save the active image under a new name\nSave Image As"},
    {ID_FILE_PRINT_SETUP, "Choose the printer and its options\nPrint Setup"},
    {ID_FILE_PRINT, "Print the active image\nPrint"},
    {ID_FILE_PRINT_PREVIEW, "Show the printed pages on screen\nPrint Preview"},
    {ID_FILE_MRU_FILE1, "Open this image"},
    {ID_FILE_MRU_FILE2, "Open this image"},
    {ID_FILE_MRU_FILE3, "Open this image"},
    {ID_FILE_MRU_FILE4, "Open this image"},
    {ID_EDIT_COPY, "Copy the selection to the clipboard\nCopy"},
    {ID_EDIT_CUT, "Cut the selection to the clipboard\nCut"},
    {ID_EDIT_PASTE, "Insert the contents of the clipboard\nPaste"},
    {ID_EDIT_UNDO, "Undo the last change\nUndo"},
    {ID_WINDOW_NEW, "Open another window on the active image\nNew Window"},
    {ID_WINDOW_ARRANGE, "Arrange the minimised windows at the bottom\nArrange Icons"},
    {ID_WINDOW_CASCADE, "Arrange the windows so that they overlap\nCascade"},
    {ID_WINDOW_TILE, "Arrange the windows side by side\nTile"},
    {ID_APP_ABOUT, "Show the program's name, version and addresses\nAbout"},
    {ID_APP_EXIT, "Quit Rastovec; asks to save changed images\nExit"},
    {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToolbar"},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nStatus Bar"},
};

// Taking the C array by reference lets the compiler deduce N from the entry list, so adding or
// removing an entry resizes the result and there is no count to keep in step. The source array is
// constant, so the function copies it first, sorts the copy and returns that by value. It can
// initialise a constexpr variable because std::copy and std::sort are constexpr since C++20. The
// entry list can therefore stay grouped by use, and a new text may be added to whichever group
// suits it.
template <std::size_t N>
constexpr std::array<StringEntry, N> SortedById(const StringEntry (&entries)[N]) {
    // The empty braces initialise every element before the copy below assigns to it, so no
    // indeterminate value exists at any point of the constant evaluation. This requires
    // StringEntry to stay default-constructible and assignable in constant expressions; a member
    // that breaks either would stop the table from compiling.
    std::array<StringEntry, N> sorted{};
    // Source and destination both have exactly N elements, so the copy fills the array without
    // running past it or leaving a blank entry behind. Only the id and the text pointer of an
    // entry are copied; the characters stay in their string literals, and both tables point to the
    // same text.
    std::copy(std::begin(entries), std::end(entries), sorted.begin());
    // The order depends on the id alone and must be the same ascending order that the binary
    // search in LoadString assumes. For example, the entry list starts 101, 102, 128, 129, 61860,
    // but after sorting 129 is followed by 32771, the lowest command id with a prompt. The
    // comparison has to stay a strict less-than, as std::sort requires. Two entries with one id
    // would end up side by side in an unspecified order, which is enough for the neighbour check
    // further down to find them.
    std::sort(sorted.begin(), sorted.end(),
              [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; });
    // Returning by value hands the finished array to the initialiser of kStrings. A span or
    // pointer to the local array would dangle as soon as the function ended.
    return sorted;
}

// The table that LoadString and AllStrings read at run time. As a constexpr object it is
// initialised before any dynamic initialisation starts, so a text can be looked up even from the
// constructor of a global object in another source file. It is immutable with static storage
// duration, so there is nothing to set up or release, and concurrent readers need no lock. Its ids
// run from 101 to 62096 with wide gaps, which is why it is searched by id and not indexed by it.
constexpr auto kStrings = SortedById(kEntries);

// Checks both properties in one pass by comparing neighbours. If every id is strictly lower than
// the next, the whole sequence ascends and no id can occur twice, because equal ids in a sorted
// sequence are adjacent. Taking a span keeps the check independent of the number of entries. It
// runs in a static_assert below, so it costs nothing at run time.
constexpr bool IsSortedAndUnique(std::span<const StringEntry> entries) {
    // Counting starts at 1 because each round looks back at entry i - 1; starting at 0 would wrap
    // the unsigned index around. A table with no entries or just one has no pair to compare, so
    // the loop body is skipped and the result is true.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        // The negated less-than rejects a wrong order and a repeated id alike. The neighbours 128
        // and 129 pass; 129 before 128 fails, and so does 128 before 128, since 128 < 128 is
        // false. Relaxing this to less-than-or-equal would let duplicates through.
        if (!(entries[i - 1].id < entries[i].id)) {
            // One bad pair settles the answer, so the remaining entries need no look. The result
            // does not say which id is at fault; after a failed build, the id has to be found
            // among the entries just added or among enumerators that share a value.
            return false;
        }
    }
    // Reached once each neighbouring pair has passed, or when there was no pair at all.
    return true;
}

// Makes sure that a null pointer from LoadString can have one meaning only: the id is not in the
// table. If an entry could carry a null text, a caller could not tell a known id without a text
// from an unknown one. An empty string passes this check, since it is a valid pointer to a
// terminated text.
constexpr bool HasNoNullText(std::span<const StringEntry> entries) {
    // Iterating by reference reads the entries in place. Their order does not matter here, so this
    // check would work on the unsorted list just as well.
    for (const StringEntry& entry : entries) {
        // Compares the pointer and not the characters, so neither the length nor the form of a
        // text is judged. A prompt without a tool tip, or one that starts with a line break, is
        // accepted.
        if (entry.text == nullptr) {
            // A single entry without a text is enough to fail the whole table, and with it the
            // build.
            return false;
        }
    }
    // No null pointer was met. An empty table also ends here, as it has no entry that could break
    // the rule.
    return true;
}

// LoadString depends on this: std::lower_bound needs ascending ids, and with a repeated id it
// would reach just one of the two texts. C++ lets two enumerators share a value without complaint,
// so a clash in the StringId enumeration shows up here, provided both names have an entry.
// Uniqueness is needed within this table only: 128 is the window title here and also the number of
// the main menu, which is a different kind of resource. An enumerator without any entry is not
// reported; looking it up gives nullptr.
static_assert(IsSortedAndUnique(kStrings),
              "string-table ids must be unique");
// Tests the sorted table, the one that is searched, so it covers the result of the copy and sort
// as well as the entries as written. Together with the assertion above, it means that each id in
// the table leads to exactly one non-null text.
static_assert(HasNoNullText(kStrings), "every string-table entry needs a text");

} // namespace

// Finds a text by binary search in kStrings, so the number of comparisons grows with the logarithm
// of the table size. Returns nullptr when the id has no entry, and callers must allow for that:
// ID_FILE_NEW (57600), for instance, has a name but no prompt. The pointer refers to a string
// literal, so it stays valid for the whole run and must be neither freed nor written to. The text
// comes back raw: format placeholders are not filled in, and a prompt still holds its status-bar
// text and tool tip joined by the line break.
const char* LoadString(unsigned id) {
    // The search covers the sorted array, not kEntries. The entry list is grouped by use, and a
    // binary search over it would miss ids that are present.
    const auto first = std::begin(kStrings);
    // One past the final entry. It doubles as the search's answer for an id higher than every id
    // in the table, so it must be compared against before the result is dereferenced.
    const auto last = std::end(kStrings);
    // Gives the first entry whose id is not lower than the one asked for, which is not necessarily
    // a match. The lambda takes the entry first and the plain number second, the order in which
    // std::lower_bound calls it, so no dummy StringEntry has to be built for the key. Its
    // less-than on the id must agree with the order produced by SortedById; changing one without
    // the other breaks the lookup.
    const auto it = std::lower_bound(
        first, last, id,
        [](const StringEntry& entry, unsigned key) { return entry.id < key; });
    // Tells a hit from a near miss. For 57600 the search stops at 57601, the next higher id, and
    // the second test rejects it. For 0 it stops at 101 and is rejected in the same way. For 70000
    // it runs to the end, where there is no entry to read, so the end test has to come first and
    // short-circuit the other.
    if (it == last || it->id != id) {
        // An unknown id is reported to the caller and not replaced by an empty string, so a
        // missing entry can be told apart from an empty text. Passing the result unchecked to code
        // that expects a C string is an error for such ids.
        return nullptr;
    }
    // The id matched exactly, and the assertion on null texts guarantees a usable pointer. For 128
    // this is "Rasto"; for 32790 it is the zoom-in prompt with both of its parts.
    return it->text;
}

// Gives read access to the whole table, for callers that walk through every text instead of asking
// for one. The entries come in ascending id order, from 101 to 62096, and not in the groups of the
// source list. For each of them, LoadString with its id returns the same text pointer.
std::span<const StringEntry> AllStrings() {
    // The array converts to a span of constant entries, so nothing is copied and callers cannot
    // change the table through it. The view does not own the entries, but it stays valid for the
    // whole run because kStrings has static storage duration.
    return kStrings;
}

} // namespace rastovec::res
