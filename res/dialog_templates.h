// Dialog templates as constant data: caption, size, font, style and every control, in
// dialog units.
#pragma once

#include <cstdint>
#include <span>

namespace rastovec::res {

// Dialog units: x counts quarters of the dialog font's average character width, y eighths
// of its height. A loader converts them with the metrics of the font it really uses, so a
// layout keeps its proportions whatever font replaces the template's.

// Control ids of the templates. Labels without an id of their own carry IDC_STATIC.
enum ControlId : int {
    IDC_STATIC = -1,
    IDC_OK = 1,
    IDC_CANCEL = 2,
    IDC_PROGRESS_BAR = 1004,
    IDC_FILTER_LINE_ID = 1005,
    IDC_FILTER_LIST = 1006,
    IDC_INFO_FILE_NAME = 1008,
    IDC_INFO_WIDTH = 1009,
    IDC_INFO_HEIGHT = 1010,
    IDC_INFO_DEPTH = 1011,
    IDC_FILTER_ADD = 1012,
    IDC_UPPER_BOUND = 1014,
    IDC_LOWER_BOUND = 1015,
    IDC_UPPER_RED = 1016,
    IDC_UPPER_GREEN = 1017,
    IDC_UPPER_BLUE = 1018,
    IDC_LOWER_RED = 1019,
    IDC_LOWER_GREEN = 1020,
    IDC_LOWER_BLUE = 1021,
    IDC_SHOW_RED = 1023,
    IDC_SHOW_GREEN = 1024,
    IDC_SHOW_BLUE = 1025,
    IDC_CANNY_SIGMA = 1035,
    IDC_CANNY_LOW = 1036,
    IDC_CANNY_HIGH = 1037,
    IDC_ONE_TOUCH_ZHANG_SUEN = 1038,
    IDC_ONE_TOUCH_STENTIFORD = 1039,
    IDC_ONE_TOUCH_CANNY = 1040,
    IDC_FILTER_OFF = 1042,
    IDC_FILTER_ON = 1043,
    IDC_PROGRESS_STATUS = 1044,
    IDC_RETAIN_ORIGINAL = 1049,
    IDC_USE_PROCESSED = 1050,
    IDC_ONE_TOUCH_THIN_EDGES = 1051,
    IDC_STRAIGHT_TOLERANCE = 1054,
    IDC_STRAIGHT_FORCED = 1055,
    IDC_STRAIGHT_PROGRAM_DECIDE = 1056,
    IDC_REDUCE = 1057,
    IDC_REDUCTION_TOLERANCE = 1058,
    IDC_LINES_REMAINING = 1061,
    IDC_LINES_SAVED = 1062,
    IDC_SMOOTH = 1063,
    IDC_VISIT_PRO_EDITION = 1064,
    IDC_TIPS_TEXT = 1067,
    IDC_TIPS_VISIT = 1068,
    // Our own dialogs.
    IDC_BRUSH_DIAMETER = 1200,
    IDC_ADJUST_SLIDER = 1201,
    IDC_ADJUST_VALUE = 1202,
    IDC_CLEAN_SPECKS = 1210,        // despeckle: ink components of at most N pixels
    IDC_CLEAN_HOLES = 1211,         // despeckle: holes of at most M pixels (0: none)
    IDC_CLEAN_PRUNE = 1212,         // prune: end branches shorter than L pixels
    IDC_CLEAN_AREA = 1213,          // fill holes: at most A pixels
    IDC_EDGE_THRESHOLD = 1214,
    IDC_DESKEW_ANGLE = 1215,
    IDC_DESKEW_FOUND = 1216,
    IDC_CHAIN_DESPECKLE = 1220,     // the custom chain's steps and values
    IDC_CHAIN_SPECKS = 1221,
    IDC_CHAIN_HOLES = 1222,
    IDC_CHAIN_FILL = 1223,
    IDC_CHAIN_AREA = 1224,
    IDC_CHAIN_SNAP = 1225,
    IDC_CHAIN_ZHANG_SUEN = 1226,
    IDC_CHAIN_STENTIFORD = 1227,
    IDC_CHAIN_PRUNE = 1228,
    IDC_CHAIN_LENGTH = 1229,
    IDC_TRACE_WIDTHS = 1230,        // tracing options: measure and write line widths
    IDC_TRACE_ARCS = 1231,          // tracing options: fit arcs within this many pixels (0: none)
    IDC_TRACE_JUNCTIONS = 1240,     // tracing options: clean junctions
    IDC_TRACE_SPURS = 1241,         // tracing options: drop spurs shorter than F widths (0: none)
    IDC_TRACE_JOIN = 1242,          // tracing options: join through turns below DEG (0: none)
    IDC_TRACE_GAPS = 1243,          // tracing options: bridge gaps up to G pixels (0: none)
    IDC_TRACE_COLOUR_LAYERS = 1250,   // tracing options: layers by the colour of the lines' ink
    IDC_TRACE_COLOUR_CLASSES = 1251,  // tracing options: at most this many colour classes
    IDC_TRACE_WIDTH_CLASSES = 1252,   // tracing options: width class bounds "W1,W2,..." (empty: none)
    IDC_GEOREF_SCALE_X = 1300,      // georeference: scale, offset, rotation, CRS
    IDC_GEOREF_SCALE_Y = 1301,
    IDC_GEOREF_OFFSET_X = 1302,
    IDC_GEOREF_OFFSET_Y = 1303,
    IDC_GEOREF_ROTATION = 1304,
    IDC_GEOREF_CRS = 1305,
    IDC_GEOREF_PIXEL_X = 1306,      // georeference: the control point being entered
    IDC_GEOREF_PIXEL_Y = 1307,
    IDC_GEOREF_MAP_X = 1308,
    IDC_GEOREF_MAP_Y = 1309,
    IDC_GEOREF_ADD = 1310,
    IDC_GEOREF_REMOVE = 1311,
    IDC_GEOREF_PICK = 1312,         // pick the pixel side by clicking the view
    IDC_GEOREF_FIT = 1313,          // least squares through the control points
    IDC_GEOREF_POINTS = 1314,       // the control points with their residuals
    IDC_GEOREF_RMS = 1315,
    IDC_GEOREF_NONE = 1316,         // no georeferencing: the document in pixels
    IDC_ELEVATION_VALUE = 2200,     // assign elevation: the Z value given
    IDC_ELEVATION_STEP = 2201,      // assign elevation: added after each clicked line
    IDC_ELEVATION_NOTE = 2202,      // assign elevation: what OK will do
};

enum class ControlKind : uint8_t {
    PushButton,
    DefaultPushButton,  // the button Enter presses
    CheckBox,           // automatic: a click toggles the mark
    RadioButton,        // automatic: a click selects it and clears the rest of its group
    GroupBox,
    StaticLeft,         // text, left-aligned, wrapped at the control's width
    StaticCentre,       // text, centred, wrapped
    Edit,
    ListBox,
    Picture,            // the bitmap `imageId`
    ProgressBar,
    Slider,             // horizontal, from `low` to `high`; its value is its text ("-25")
};

// Style bits of a control, beyond what its kind implies.
enum class ControlStyle : uint32_t {
    None = 0,
    // Starts a group: the next radio buttons in template order, up to the next control that
    // starts a group, form one radio group; Tab moves between groups.
    Group = 1u << 0,
    TabStop = 1u << 1,
    Border = 1u << 2,
    // Edits.
    ReadOnly = 1u << 3,
    Number = 1u << 4,      // digits only
    MultiLine = 1u << 5,   // edits and buttons: text on several lines
    AutoHScroll = 1u << 6, // edits: text scrolls rather than stopping at the right edge
    // List boxes.
    Sorted = 1u << 7,        // entries sorted as text
    MultipleSel = 1u << 8,   // a click toggles an entry's selection
    Notify = 1u << 9,        // clicks and double-clicks are reported to the dialog
    VScroll = 1u << 10,
    // Buttons and pictures.
    Flat = 1u << 11,
    CentreImage = 1u << 12,  // pictures: the bitmap centred in the control, not stretched
};

constexpr ControlStyle operator|(ControlStyle a, ControlStyle b) {
    return static_cast<ControlStyle>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

constexpr bool HasStyle(ControlStyle set, ControlStyle one) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(one)) != 0;
}

// Style bits of a dialog window.
enum class DialogStyle : uint32_t {
    None = 0,
    Popup = 1u << 0,        // a top-level window of its own
    Child = 1u << 1,        // lives inside another window (the histogram bar)
    Caption = 1u << 2,      // a title bar; without it the window has none (the splash)
    SystemMenu = 1u << 3,   // the close box
    ModalFrame = 1u << 4,   // the fixed dialog frame
    SizingFrame = 1u << 5,  // a frame the user can drag to resize
    Visible = 1u << 6,      // shown as soon as it is created
    CentreOnScreen = 1u << 7,
};

constexpr DialogStyle operator|(DialogStyle a, DialogStyle b) {
    return static_cast<DialogStyle>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

constexpr bool HasStyle(DialogStyle set, DialogStyle one) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(one)) != 0;
}

// One control. The rectangle is (x, y) to (x + width, y + height) in dialog units from the
// top-left corner of the dialog's client area. Texts may hold "\n" for a line break; in
// button and label texts "&" marks the mnemonic and "&&" is a literal "&".
struct DialogControl {
    int id;             // IDC_STATIC for a label that nothing addresses
    ControlKind kind;
    const char* text;   // "" when the control shows none
    int x;
    int y;
    int width;
    int height;
    ControlStyle style;
    unsigned imageId;   // Picture: the bitmap resource; 0 for every other kind
    int low = 0;        // Slider: the range
    int high = 0;
};

struct DialogFont {
    const char* face;
    int pointSize;
};

// A dialog template. Controls are in tab order, which is also the order of creation.
struct DialogTemplate {
    unsigned id;
    const char* caption;  // "" for none
    int width;
    int height;
    DialogFont font;
    DialogStyle style;
    std::span<const DialogControl> controls;
};

// Template `id` (IDD_...), or nullptr when there is no such template.
const DialogTemplate* FindDialogTemplate(unsigned id);

// Every template, sorted by id.
std::span<const DialogTemplate> AllDialogTemplates();

// The control with `id` in `dialog`, or nullptr; IDC_STATIC finds nothing, since several
// labels share it.
const DialogControl* FindControl(const DialogTemplate& dialog, int id);

} // namespace rastovec::res
