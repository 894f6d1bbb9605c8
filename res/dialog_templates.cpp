// Dialog templates: every dialog, progress window, tool window and splash of the program.
//
// Where a template's layout is fixed, its positions, sizes, texts and styles are kept
// exactly. Values marked "ours" were free to choose; they keep the program's habits: labels
// 8 units high, edits and buttons 14, check and radio boxes 10, a 7-unit margin, OK and
// Cancel 50 x 14 at the top right, edits bordered and scrolling sideways.

#include "res/dialog_templates.h"

#include <cstddef>

#include "res/resource_ids.h"

namespace rastovec::res {
namespace {

constexpr ControlStyle kNoStyle = ControlStyle::None;
constexpr ControlStyle kTab = ControlStyle::TabStop;
constexpr ControlStyle kGroupTab = ControlStyle::Group | ControlStyle::TabStop;
constexpr ControlStyle kEditStyle =
    ControlStyle::Border | ControlStyle::TabStop | ControlStyle::AutoHScroll;

constexpr DialogControl Label(const char* text, int x, int y, int w, int h) {
    return {IDC_STATIC, ControlKind::StaticLeft, text, x, y, w, h, kNoStyle, 0};
}
constexpr DialogControl Text(int id, const char* text, int x, int y, int w, int h) {
    return {id, ControlKind::StaticLeft, text, x, y, w, h, kNoStyle, 0};
}
constexpr DialogControl Centred(int id, const char* text, int x, int y, int w, int h) {
    return {id, ControlKind::StaticCentre, text, x, y, w, h, kNoStyle, 0};
}
constexpr DialogControl Button(int id, const char* text, int x, int y, int w, int h,
                               ControlStyle style = kTab) {
    return {id, ControlKind::PushButton, text, x, y, w, h, style, 0};
}
constexpr DialogControl DefButton(int id, const char* text, int x, int y, int w, int h) {
    return {id, ControlKind::DefaultPushButton, text, x, y, w, h, kTab, 0};
}
constexpr DialogControl Edit(int id, int x, int y, int w, int h,
                             ControlStyle style = kEditStyle) {
    return {id, ControlKind::Edit, "", x, y, w, h, style, 0};
}
constexpr DialogControl Slider(int id, int low, int high, int x, int y, int w, int h) {
    return {id, ControlKind::Slider, "", x, y, w, h, kTab, 0, low, high};
}
constexpr DialogControl Check(int id, const char* text, int x, int y, int w, int h) {
    return {id, ControlKind::CheckBox, text, x, y, w, h, kTab, 0};
}
constexpr DialogControl Radio(int id, const char* text, int x, int y, int w, int h,
                              ControlStyle style = kNoStyle) {
    return {id, ControlKind::RadioButton, text, x, y, w, h, style, 0};
}
constexpr DialogControl Group(const char* text, int x, int y, int w, int h) {
    return {IDC_STATIC, ControlKind::GroupBox, text, x, y, w, h, kNoStyle, 0};
}
constexpr DialogControl Picture(unsigned bitmap, int x, int y, int w, int h,
                                ControlStyle style = kNoStyle) {
    return {IDC_STATIC, ControlKind::Picture, "", x, y, w, h, style, bitmap};
}

constexpr DialogFont kDialogFont = {"MS Sans Serif", 8};

// An ordinary modal dialog: title bar with close box, fixed frame. Ours wherever a template
// names no style.
constexpr DialogStyle kModalStyle = DialogStyle::Popup | DialogStyle::Caption |
                                    DialogStyle::SystemMenu | DialogStyle::ModalFrame;

// ---- 100: About -----------------------------------------------------------------------
// All of it ours: what the program is, where to find it and its users, and the button that
// opens the professional edition's page.
constexpr DialogControl kAbout[] = {
    Label("Rastovec Freeware", 7, 7, 180, 8),
    Label("Raster-to-vector conversion of scanned drawings and maps.", 7, 19, 180, 16),
    Label("Home page: www.rastovec.example", 7, 39, 180, 8),
    Label("User group: lists.rastovec.example/users", 7, 51, 180, 8),
    Label("Support: support@rastovec.example", 7, 63, 180, 8),
    Button(IDC_VISIT_PRO_EDITION, "Rastovec Pro: www.rastovec.example/pro", 7, 77, 180, 14,
           kTab | ControlStyle::Flat),
    DefButton(IDC_OK, "OK", 193, 7, 50, 14),
};

// ---- 138: progress --------------------------------------------------------------------
// No close box: the window ends with its operation, never by the user.
constexpr DialogControl kProgress[] = {
    Button(IDC_CANCEL, "Cancel", 68, 64, 50, 14),
    {IDC_PROGRESS_BAR, ControlKind::ProgressBar, "", 7, 44, 173, 11, ControlStyle::Border, 0},
    Label("0", 7, 33, 8, 8),
    Label("100%", 162, 33, 18, 8),
    Label("Status:", 7, 7, 23, 8),
    Text(IDC_PROGRESS_STATUS, "status...", 7, 18, 173, 8),
};

// ---- 139: Show Lines Filter -----------------------------------------------------------
constexpr DialogControl kLineFilter[] = {
    Label("Line  ID:", 7, 5, 30, 8),  // size ours
    Edit(IDC_FILTER_LINE_ID, 7, 16, 26, 14),
    DefButton(IDC_FILTER_ADD, "Add to Show", 35, 16, 50, 14),
    {IDC_FILTER_LIST, ControlKind::ListBox, "", 7, 38, 78, 90,
     ControlStyle::Sorted | ControlStyle::MultipleSel | ControlStyle::Notify |
         ControlStyle::VScroll | ControlStyle::Border | ControlStyle::TabStop,  // border, tab ours
     0},
    Button(IDC_OK, "OK", 98, 16, 60, 14),
    Button(IDC_CANCEL, "Cancel", 98, 33, 60, 14),
    Group("Filter Mode", 98, 95, 60, 33),
    Radio(IDC_FILTER_ON, "On", 106, 106, 40, 10, kGroupTab),  // size ours
    Radio(IDC_FILTER_OFF, "Off", 106, 116, 40, 10),           // size ours
};

// ---- 140: Image Information -----------------------------------------------------------
constexpr DialogControl kImageInfo[] = {
    DefButton(IDC_OK, "OK", 127, 7, 47, 14),
    Group("Size (Pixels):", 7, 7, 70, 45),
    Label("Width:", 14, 53, 24, 8),         // size ours
    Label("Hight:", 79, 16, 24, 8),         // size ours
    // Size ours: as wide as the room before edit 1011 and two lines high, so a face wider
    // than the template's wraps "(Bit):" onto a line of its own instead of cutting it off.
    Label("Depth (Bit):", 13, 27, 36, 16),
    Label("File name:", 7, 74, 45, 8),      // size ours
    Edit(IDC_INFO_WIDTH, 41, 52, 29, 14),
    Edit(IDC_INFO_HEIGHT, 79, 26, 29, 14),
    Edit(IDC_INFO_DEPTH, 49, 26, 21, 14),
    Edit(IDC_INFO_FILE_NAME, 54, 74, 120, 14),
};

// ---- 141: Threshold Value -------------------------------------------------------------
constexpr DialogControl kThreshold[] = {
    Button(IDC_UPPER_BOUND, "Upper Bound:", 7, 7, 50, 14),
    Edit(IDC_UPPER_RED, 62, 7, 17, 14),
    Edit(IDC_UPPER_GREEN, 83, 7, 17, 14),
    Edit(IDC_UPPER_BLUE, 103, 7, 17, 14),
    Label("v", 63, 25, 8, 8),
    Label("Keep Pixels Within This Range", 16, 41, 98, 8),
    Label("v", 63, 57, 8, 8),
    Button(IDC_LOWER_BOUND, "Lower Bound:", 7, 74, 50, 14),
    Edit(IDC_LOWER_RED, 61, 74, 17, 14),
    Edit(IDC_LOWER_GREEN, 83, 74, 17, 14),
    Edit(IDC_LOWER_BLUE, 103, 74, 17, 14),
    DefButton(IDC_OK, "OK", 129, 7, 50, 14),
    Button(IDC_CANCEL, "Cancel", 129, 24, 50, 14),
};

// ---- 143: histogram bar ---------------------------------------------------------------
// The curves are painted into the free area above the check boxes.
constexpr DialogControl kHistogramBar[] = {
    Label("# Pixels", 0, 0, 26, 8),
    Label("0", 4, 125, 8, 8),
    Check(IDC_SHOW_RED, "Red", 20, 125, 29, 10),
    Check(IDC_SHOW_GREEN, "Green", 58, 125, 35, 10),
    Check(IDC_SHOW_BLUE, "Blue", 102, 125, 30, 10),
    Label("255", 134, 120, 13, 8),
};

// ---- 167: Canny Edge Detection Parameters ---------------------------------------------
// Layout ours: the two thresholds side by side, Low first, under their heading; the sigma
// below; OK and Cancel at the top right.
constexpr DialogControl kCannyParams[] = {
    Label("Hysteresis Threshold of Edge Pixels:", 7, 7, 125, 8),
    Label("Low:", 14, 21, 18, 8),
    Edit(IDC_CANNY_LOW, 34, 19, 30, 14),
    Label("High:", 72, 21, 20, 8),
    Edit(IDC_CANNY_HIGH, 94, 19, 30, 14),
    Label("Gaussian Standard Deviation:", 7, 43, 96, 8),
    Edit(IDC_CANNY_SIGMA, 106, 41, 30, 14),
    DefButton(IDC_OK, "OK", 143, 7, 50, 14),
    Button(IDC_CANCEL, "Cancel", 143, 24, 50, 14),
};

// ---- 168: One-Touch Vectorisation Option ----------------------------------------------
// Layout ours. The label between Stentiford and Canny does not start a group, so the three
// method buttons stay one radio group; the check box under Canny starts its own tab stop and
// thins Canny's edge map before it is traced.
constexpr DialogControl kOneTouch[] = {
    Group("Extraction Method", 7, 7, 130, 84),
    Label("Thinning (Centre Line):", 14, 19, 110, 8),
    Radio(IDC_ONE_TOUCH_ZHANG_SUEN, "Zhang/Suen", 22, 30, 90, 10, kGroupTab),
    Radio(IDC_ONE_TOUCH_STENTIFORD, "Stentiford", 22, 41, 90, 10),
    Label("Edge Detection (Boundary/Outline):", 14, 54, 118, 8),
    Radio(IDC_ONE_TOUCH_CANNY, "Canny", 22, 65, 90, 10),
    {IDC_ONE_TOUCH_THIN_EDGES, ControlKind::CheckBox, "Thin edges before tracing", 22, 77, 112, 10, kGroupTab, 0},
    Group("Source Image Display", 7, 96, 130, 38),
    Radio(IDC_RETAIN_ORIGINAL, "Retain Original Image", 14, 107, 110, 10, kGroupTab),
    Radio(IDC_USE_PROCESSED, "Use Processed Image", 14, 119, 110, 10),
    DefButton(IDC_OK, "OK", 143, 7, 50, 14),
    Button(IDC_CANCEL, "Cancel", 143, 24, 50, 14),
};

// ---- 169: splash ----------------------------------------------------------------------
// The picture fills the window, bitmap centred (ours).
constexpr DialogControl kSplash[] = {
    Picture(IDB_SPLASH, 0, 0, 279, 151, ControlStyle::CentreImage),
};

// ---- 178: Polyline to Straight Line Option --------------------------------------------
// Layout ours: the question above the edit, "degree" after it, the two modes below.
constexpr DialogControl kStraight[] = {
    Label("Please specify the tolerance for\nconverting a polyline to straight line:", 7, 7,
          132, 16),
    Edit(IDC_STRAIGHT_TOLERANCE, 7, 27, 40, 14),
    Label("degree", 51, 30, 30, 8),
    Radio(IDC_STRAIGHT_FORCED, "Forced (Convert whatever selected)", 7, 49, 136, 10, kGroupTab),
    Radio(IDC_STRAIGHT_PROGRAM_DECIDE, "Program decide (if within tolerance)", 7, 62, 136, 10),
    DefButton(IDC_OK, "OK", 146, 7, 50, 14),
    Button(IDC_CANCEL, "Cancel", 146, 24, 50, 14),
};

// ---- 200: Brush (ours): the diameter of the Pen Brush's and the Eraser's round brush ---
constexpr DialogControl kBrush[] = {
    Label("Brush diameter (1 - 64 pixels):", 7, 9, 110, 8),
    Edit(IDC_BRUSH_DIAMETER, 117, 7, 30, 14),
    DefButton(IDC_OK, "OK", 154, 7, 50, 14),
    Button(IDC_CANCEL, "Cancel", 154, 24, 50, 14),
};

// ---- 201, 202: Brightness and Contrast (ours): a value from -100 to +100, slider and field --
constexpr DialogControl kBrightness[] = {
    Label("&Brightness (-100 to +100):", 7, 9, 100, 8),
    Edit(IDC_ADJUST_VALUE, 110, 7, 34, 14),
    Slider(IDC_ADJUST_SLIDER, -100, 100, 7, 26, 137, 15),
    DefButton(IDC_OK, "OK", 154, 7, 50, 14),
    Button(IDC_CANCEL, "Cancel", 154, 24, 50, 14),
};
constexpr DialogControl kContrast[] = {
    Label("&Contrast (-100 to +100):", 7, 9, 100, 8),
    Edit(IDC_ADJUST_VALUE, 110, 7, 34, 14),
    Slider(IDC_ADJUST_SLIDER, -100, 100, 7, 26, 137, 15),
    DefButton(IDC_OK, "OK", 154, 7, 50, 14),
    Button(IDC_CANCEL, "Cancel", 154, 24, 50, 14),
};

// ---- 203 - 208 (ours): the clean-up commands' values -----------------------------------
constexpr DialogControl kDespeckle[] = {
    Label("Remove ink &specks of at most (pixels):", 7, 9, 140, 8),
    Edit(IDC_CLEAN_SPECKS, 150, 7, 40, 14),
    Label("Fill &holes inside ink of at most (pixels, 0: none):", 7, 27, 140, 16),
    Edit(IDC_CLEAN_HOLES, 150, 27, 40, 14),
    DefButton(IDC_OK, "OK", 198, 7, 50, 14),
    Button(IDC_CANCEL, "Cancel", 198, 24, 50, 14),
};
constexpr DialogControl kPrune[] = {
    Label("Remove end &branches shorter than (pixels):", 7, 9, 150, 8),
    Edit(IDC_CLEAN_PRUNE, 158, 7, 32, 14),
    DefButton(IDC_OK, "OK", 198, 7, 50, 14),
    Button(IDC_CANCEL, "Cancel", 198, 24, 50, 14),
};
constexpr DialogControl kFillHoles[] = {
    Label("Fill &holes of at most (pixels):", 7, 9, 150, 8),
    Edit(IDC_CLEAN_AREA, 158, 7, 32, 14),
    DefButton(IDC_OK, "OK", 198, 7, 50, 14),
    Button(IDC_CANCEL, "Cancel", 198, 24, 50, 14),
};
constexpr DialogControl kEdges[] = {
    Label("Edge &threshold (a grey step, 0 - 255):", 7, 9, 150, 8),
    Edit(IDC_EDGE_THRESHOLD, 158, 7, 32, 14),
    DefButton(IDC_OK, "OK", 198, 7, 50, 14),
    Button(IDC_CANCEL, "Cancel", 198, 24, 50, 14),
};
constexpr DialogControl kDeskew[] = {
    Text(IDC_DESKEW_FOUND, "The line work is skewed by 0 degrees.", 7, 7, 180, 16),
    Label("&Rotate by (degrees, -45 to +45):", 7, 27, 140, 8),
    Edit(IDC_DESKEW_ANGLE, 150, 25, 40, 14),
    DefButton(IDC_OK, "OK", 198, 7, 50, 14),
    Button(IDC_CANCEL, "Cancel", 198, 24, 50, 14),
};
constexpr DialogControl kCustomThin[] = {
    Check(IDC_CHAIN_DESPECKLE, "&Despeckle: specks of at most", 7, 9, 120, 10),
    Edit(IDC_CHAIN_SPECKS, 130, 7, 34, 14),
    Label("holes of at most", 170, 9, 60, 8),
    Edit(IDC_CHAIN_HOLES, 232, 7, 34, 14),
    Check(IDC_CHAIN_FILL, "&Fill holes of at most", 7, 28, 120, 10),
    Edit(IDC_CHAIN_AREA, 130, 26, 34, 14),
    Check(IDC_CHAIN_SNAP, "&Snap edges", 7, 47, 120, 10),
    Radio(IDC_CHAIN_ZHANG_SUEN, "Thin by &Zhang && Suen", 7, 64, 110, 10, kGroupTab),
    Radio(IDC_CHAIN_STENTIFORD, "Thin by S&tentiford", 120, 64, 110, 10),
    {IDC_CHAIN_PRUNE, ControlKind::CheckBox, "&Prune branches shorter than", 7, 83, 120, 10, kGroupTab, 0},
    Edit(IDC_CHAIN_LENGTH, 130, 81, 34, 14),
    DefButton(IDC_OK, "OK", 274, 7, 50, 14),
    Button(IDC_CANCEL, "Cancel", 274, 24, 50, 14),
};

// ---- 209 (ours): Tracing Options -------------------------------------------------------
constexpr DialogControl kTracingOptions[] = {
    Check(IDC_TRACE_WIDTHS, "Measure and write each line's &width", 7, 9, 180, 10),
    Label("Fit true &arcs and circles within (pixels, 0: none):", 7, 27, 180, 8),
    Edit(IDC_TRACE_ARCS, 190, 25, 32, 14),
    Check(IDC_TRACE_JUNCTIONS, "Clean &junctions: one node where lines cross or meet", 7, 47, 215, 10),
    Label("Drop &spurs shorter than (widths, one-touch; 0: keep):", 7, 65, 180, 8),
    Edit(IDC_TRACE_SPURS, 190, 63, 32, 14),
    Label("Join lines through turns &below (degrees, 0: none):", 7, 83, 180, 8),
    Edit(IDC_TRACE_JOIN, 190, 81, 32, 14),
    Label("Bridge &gaps up to (pixels, 0: none):", 7, 101, 180, 8),
    Edit(IDC_TRACE_GAPS, 190, 99, 32, 14),
    Check(IDC_TRACE_COLOUR_LAYERS, "Put the lines into &layers by colour, classes at most:", 7, 119, 180, 10),
    Edit(IDC_TRACE_COLOUR_CLASSES, 190, 117, 32, 14),
    Label("Layers by stroke wi&dth, class bounds in pixels (2,5):", 7, 137, 215, 8),
    Edit(IDC_TRACE_WIDTH_CLASSES, 7, 148, 215, 14),
    DefButton(IDC_OK, "OK", 230, 7, 50, 14),
    Button(IDC_CANCEL, "Cancel", 230, 24, 50, 14),
};

// ---- 215 (ours): Georeference (Scaling/Offset) ------------------------------------------
constexpr DialogControl kGeoreference[] = {
    Group("Transformation (pixel to map)", 7, 7, 150, 102),
    Label("Scale &X:", 14, 21, 60, 8),
    Edit(IDC_GEOREF_SCALE_X, 80, 19, 70, 14),
    Label("Scale &Y:", 14, 37, 60, 8),
    Edit(IDC_GEOREF_SCALE_Y, 80, 35, 70, 14),
    Label("Offset X:", 14, 53, 60, 8),
    Edit(IDC_GEOREF_OFFSET_X, 80, 51, 70, 14),
    Label("Offset Y:", 14, 69, 60, 8),
    Edit(IDC_GEOREF_OFFSET_Y, 80, 67, 70, 14),
    Label("&Rotation (deg):", 14, 85, 60, 8),
    Edit(IDC_GEOREF_ROTATION, 80, 83, 70, 14),
    Label("&CRS (EPSG:code or WKT):", 7, 116, 100, 8),
    Edit(IDC_GEOREF_CRS, 7, 126, 150, 14),
    Check(IDC_GEOREF_NONE, "&No georeferencing (pixels)", 7, 146, 150, 10),
    Group("Control points: pixel x, y = map x, y", 164, 7, 214, 153),
    Label("Pixel x, y:", 171, 21, 40, 8),
    Edit(IDC_GEOREF_PIXEL_X, 214, 19, 40, 14),
    Edit(IDC_GEOREF_PIXEL_Y, 257, 19, 40, 14),
    Button(IDC_GEOREF_PICK, "&Pick", 301, 19, 34, 14),
    Label("Map x, y:", 171, 37, 40, 8),
    Edit(IDC_GEOREF_MAP_X, 214, 35, 60, 14),
    Edit(IDC_GEOREF_MAP_Y, 277, 35, 60, 14),
    Button(IDC_GEOREF_ADD, "&Add", 341, 19, 32, 14),
    Button(IDC_GEOREF_REMOVE, "Re&move", 341, 35, 32, 14),
    {IDC_GEOREF_POINTS, ControlKind::ListBox, "", 171, 53, 200, 72,
     ControlStyle::Notify | ControlStyle::VScroll | ControlStyle::Border | ControlStyle::TabStop, 0},
    Button(IDC_GEOREF_FIT, "&Fit", 171, 130, 40, 14),
    Edit(IDC_GEOREF_RMS, 216, 130, 155, 14, kEditStyle | ControlStyle::ReadOnly),
    DefButton(IDC_OK, "OK", 385, 7, 50, 14),
    Button(IDC_CANCEL, "Cancel", 385, 24, 50, 14),
};

// ---- 220: Assign Elevation (Z Value) (ours) ---------------------------------------------
// The note under the fields says what OK does: give the selection the value, or start
// numbering the lines clicked one after another (the dialog puts the one that applies).
constexpr DialogControl kAssignElevation[] = {
    Label("&Elevation (Z value):", 7, 9, 90, 8),
    Edit(IDC_ELEVATION_VALUE, 100, 7, 60, 14),
    Label("&Step after each line:", 7, 27, 90, 8),
    Edit(IDC_ELEVATION_STEP, 100, 25, 60, 14),
    Text(IDC_ELEVATION_NOTE, "OK gives the selected polylines this elevation.", 7, 45, 213, 26),
    DefButton(IDC_OK, "OK", 170, 7, 50, 14),
    Button(IDC_CANCEL, "Cancel", 170, 24, 50, 14),
};

// ---- 179: Vectorize: Polyline Reduction -----------------------------------------------
// Layout ours: the reduction group above the statistics group, OK and Cancel at the top
// right.
constexpr DialogControl kReduction[] = {
    Group("'Corvane' Polyline Reduction", 7, 7, 150, 90),
    Check(IDC_SMOOTH, "Smooth Polyline during Vectorization", 14, 19, 138, 10),
    Check(IDC_REDUCE, "Reduce Polylines during Vectorization", 14, 33, 138, 10),
    Label("Tolerance - Maximum Pixel Displacement (in tenths of pixel widths)", 14, 47, 136, 16),
    Edit(IDC_REDUCTION_TOLERANCE, 14, 67, 30, 14, kEditStyle | ControlStyle::Number),
    Group("Statistics of last Vectorization", 7, 104, 207, 54),
    Label("Total lines remaining :", 14, 118, 140, 8),
    Edit(IDC_LINES_REMAINING, 160, 116, 46, 14, kEditStyle | ControlStyle::ReadOnly),
    Label("Total lines saved by Polyline Reduction :", 14, 136, 140, 8),
    Edit(IDC_LINES_SAVED, 160, 134, 46, 14, kEditStyle | ControlStyle::ReadOnly),
    DefButton(IDC_OK, "OK", 164, 7, 50, 14),
    Button(IDC_CANCEL, "Cancel", 164, 24, 50, 14),
};

// ---- 180: Rastovec Tips & Advice ------------------------------------------------------
constexpr DialogControl kTips[] = {
    Centred(IDC_TIPS_TEXT,
            "Rastovec Freeware is taking a long time to process this option.\n\n"
            "You should consider using the more powerful\nRastovec Pro version.",
            7, 5, 172, 50),
    Group("", 5, 55, 175, 45),
    Label("Click this button to visit the Rastovec web site:", 15, 65, 160, 10),
    // The address is ours; it is the one the button opens.
    Button(IDC_TIPS_VISIT, "https://www.rastovec.example/pro/", 30, 80, 125, 14),
};

// ---- 181: Upgrade to Rastovec Pro -----------------------------------------------------
constexpr DialogControl kProductInfo[] = {
    Picture(IDB_PRO_EDITION, 7, 7, 206, 101),
    Centred(IDC_STATIC,
            "If you need more speed, more features and more power then you need Rastovec Pro, "
            "the professional version of Rastovec.\n"
            "Click the link below for the latest information...",
            5, 115, 210, 25),
    // The wording and the address are ours.
    Button(IDC_VISIT_PRO_EDITION,
           "Visit the Rastovec Pro web site:\nhttps://www.rastovec.example/pro/", 5, 145, 151,
           25, kTab | ControlStyle::Flat | ControlStyle::MultiLine),
    DefButton(IDC_OK, "OK", 165, 155, 50, 14),  // default ours
};

constexpr DialogTemplate kTemplates[] = {
    {IDD_ABOUTBOX, "About Rastovec", 250, 98, kDialogFont, kModalStyle, kAbout},  // all ours
    {IDD_PROGRESS, "Dialog", 187, 85, kDialogFont,
     DialogStyle::Popup | DialogStyle::Caption | DialogStyle::ModalFrame | DialogStyle::Visible |
         DialogStyle::CentreOnScreen,
     kProgress},
    {IDD_LINE_FILTER, "Show Lines Filter", 165, 135, kDialogFont, kModalStyle, kLineFilter},
    {IDD_IMAGE_INFO, "Image Information", 181, 95, kDialogFont, kModalStyle, kImageInfo},
    {IDD_THRESHOLD, "Threshold Value", 186, 95, kDialogFont, kModalStyle, kThreshold},
    {IDD_HISTOGRAM_BAR, "", 154, 135, kDialogFont,
     DialogStyle::Child | DialogStyle::SizingFrame, kHistogramBar},
    {IDD_CANNY_PARAMS, "Canny Edge Detection Parameters", 200, 62, kDialogFont,  // size ours
     kModalStyle, kCannyParams},
    {IDD_ONE_TOUCH, "One-Touch Vectorisation Option", 200, 141, kDialogFont,  // size ours
     kModalStyle, kOneTouch},
    {IDD_SPLASH, "", 279, 151, kDialogFont, DialogStyle::Popup, kSplash},
    {IDD_STRAIGHT, "Polyline to Straight Line Option", 203, 84, kDialogFont, kModalStyle,
     kStraight},
    {IDD_REDUCTION, "Vectorize: Polyline Reduction", 221, 165, kDialogFont, kModalStyle,
     kReduction},
    {IDD_TIPS, "Rastovec Tips & Advice", 186, 103, kDialogFont,
     DialogStyle::Popup | DialogStyle::Caption | DialogStyle::ModalFrame | DialogStyle::Visible,
     kTips},
    {IDD_PRODUCT_INFO, "Upgrade to Rastovec Pro", 220, 177, kDialogFont, kModalStyle,
     kProductInfo},
    {IDD_BRUSH, "Brush", 211, 45, kDialogFont, kModalStyle, kBrush},
    {IDD_BRIGHTNESS, "Brightness", 211, 48, kDialogFont, kModalStyle, kBrightness},
    {IDD_CONTRAST, "Contrast", 211, 48, kDialogFont, kModalStyle, kContrast},
    {IDD_DESPECKLE, "Despeckle", 255, 50, kDialogFont, kModalStyle, kDespeckle},
    {IDD_PRUNE, "Prune", 255, 45, kDialogFont, kModalStyle, kPrune},
    {IDD_FILL_HOLES, "Fill Holes", 255, 45, kDialogFont, kModalStyle, kFillHoles},
    {IDD_EDGES, "Edge Detection - Simple Method", 255, 45, kDialogFont, kModalStyle, kEdges},
    {IDD_DESKEW, "Deskew", 255, 48, kDialogFont, kModalStyle, kDeskew},
    {IDD_CUSTOM_THIN, "Thinning - Custom Process", 331, 102, kDialogFont, kModalStyle, kCustomThin},
    {IDD_TRACING_OPTIONS, "Tracing Options", 287, 169, kDialogFont, kModalStyle, kTracingOptions},
    {IDD_GEOREFERENCE, "Georeference (Scaling/Offset)", 442, 167, kDialogFont, kModalStyle, kGeoreference},
    {IDD_ASSIGN_ELEVATION, "Assign Elevation (Z Value)", 227, 78, kDialogFont, kModalStyle, kAssignElevation},
};

constexpr bool IsSortedById(std::span<const DialogTemplate> templates) {
    for (std::size_t i = 1; i < templates.size(); ++i) {
        if (!(templates[i - 1].id < templates[i].id)) {
            return false;
        }
    }
    return true;
}

static_assert(IsSortedById(kTemplates), "dialog templates must be sorted by id, ids unique");

} // namespace

const DialogTemplate* FindDialogTemplate(unsigned id) {
    for (const DialogTemplate& dialog : kTemplates) {
        if (dialog.id == id) {
            return &dialog;
        }
    }
    return nullptr;
}

std::span<const DialogTemplate> AllDialogTemplates() {
    return kTemplates;
}

const DialogControl* FindControl(const DialogTemplate& dialog, int id) {
    if (id == IDC_STATIC) {
        return nullptr;
    }
    for (const DialogControl& control : dialog.controls) {
        if (control.id == id) {
            return &control;
        }
    }
    return nullptr;
}

} // namespace rastovec::res
