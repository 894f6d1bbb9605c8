// The application's clipboard on the system's: what Copy and Cut put there (polylines as
// image/svg+xml and as ARC text/plain, or a picture as an image) and what Paste takes from
// there, whichever program put it.
#pragma once

#include "app/rasto_app.h"

namespace rastovec::desktop {

// Puts `content` on the system clipboard. A picture goes as an image other programs can take,
// and is held whole as well, so that pasting it here gives back exactly the picture copied
// (its depth and palette) as long as the clipboard still holds it.
void PutOnClipboard(const app::ClipboardContent& content);
// What the system clipboard holds now: SVG, text and an image (as a 24-bit picture, or the
// picture copied here when the clipboard still holds it).
app::ClipboardContent TakeFromClipboard();

}  // namespace rastovec::desktop
