// Numeric ids of the Rastovec resources other than strings: menus, toolbar, accelerators,
// bitmaps, cursor and dialog templates.
#pragma once

namespace rastovec::res {

// Plain enum on purpose, like StringId: the values are the resource numbers the program
// and its tests use directly.
enum ResourceId : unsigned {
    // One number names the main frame's menu, toolbar, toolbar bitmap, accelerator table and
    // application icon; another the document template's menu and icon.
    IDR_MAINFRAME = 128,
    IDR_RASTOTYPE = 129,

    IDC_ZOOM_CURSOR = 136,    // 32 x 32 magnifying glass, hot spot (7, 5)
    IDB_TOOLBAR = 128,        // 18 button images of 19 x 15 pixels, side by side
    IDB_SPLASH = 176,         // 400 x 200 pixels, 256 colours
    IDB_PRO_EDITION = 183,    // 309 x 164 pixels, 256 colours

    // Dialog templates.
    IDD_ABOUTBOX = 100,
    IDD_PROGRESS = 138,
    IDD_LINE_FILTER = 139,
    IDD_IMAGE_INFO = 140,
    IDD_THRESHOLD = 141,
    IDD_HISTOGRAM_BAR = 143,
    IDD_CANNY_PARAMS = 167,
    IDD_ONE_TOUCH = 168,
    IDD_SPLASH = 169,
    IDD_STRAIGHT = 178,
    IDD_REDUCTION = 179,
    IDD_TIPS = 180,
    IDD_PRODUCT_INFO = 181,
    // Our own dialogs.
    IDD_BRUSH = 200,
    IDD_BRIGHTNESS = 201,
    IDD_CONTRAST = 202,
    IDD_DESPECKLE = 203,
    IDD_PRUNE = 204,
    IDD_FILL_HOLES = 205,
    IDD_EDGES = 206,
    IDD_DESKEW = 207,
    IDD_CUSTOM_THIN = 208,
    IDD_TRACING_OPTIONS = 209,
    IDD_GEOREFERENCE = 215,
    IDD_ASSIGN_ELEVATION = 220,
};

} // namespace rastovec::res
