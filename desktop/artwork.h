// The program's pictures, every one painted in code: toolbar buttons, application icon, splash
// and product pictures, zoom cursor. Nothing is scaled from a small bitmap, so each picture is
// crisp at any device pixel ratio.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>

namespace rastovec::desktop {

// Toolbar 128 has this many pictures, one per button, in button order.
inline constexpr int kToolbarImageCount = 18;
// Logical sizes of the pictures.
inline constexpr int kToolbarIconSize = 16;
inline constexpr int kSplashWidth = 400;
inline constexpr int kSplashHeight = 200;
inline constexpr int kProductWidth = 309;
inline constexpr int kProductHeight = 164;
inline constexpr int kCursorSize = 32;
inline constexpr int kZoomCursorHotX = 7;
inline constexpr int kZoomCursorHotY = 5;

// The picture of toolbar button `imageIndex` (0 ... 17, the button's image index in toolbar
// 128): an icon painted afresh at whatever size and device pixel ratio it is asked for, with a
// greyed disabled form. A null icon for any other index.
QIcon ToolbarIcon(int imageIndex);

// The program's icon, painted at any size.
QIcon ApplicationIcon();

// The icon of a document window (a picture being vectorised), painted at any size.
QIcon DocumentIcon();

// The splash picture (bitmap 176), 400 x 200 logical pixels, with the product name, the
// build's version and a pointer to the professional edition. The first form is rendered for
// the primary screen's device pixel ratio, the second for the one given.
QPixmap SplashPicture();
QPixmap SplashPicture(qreal devicePixelRatio);

// The professional edition's picture (bitmap 183), 309 x 164 logical pixels.
QPixmap ProductPicture();
QPixmap ProductPicture(qreal devicePixelRatio);

// The zoom cursor (cursor 136): a black-and-white magnifying glass, 32 x 32 logical pixels,
// hot spot (7, 5) at the centre of its lens; transparent around the glass.
QCursor ZoomCursor();
QCursor ZoomCursor(qreal devicePixelRatio);

} // namespace rastovec::desktop
