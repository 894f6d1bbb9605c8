// The clean-up commands on the ink of a picture: Despeckle, Fill Holes, Snap Edges and Prune.
// Each reads the ink (core/ink.h, the test the thinning engines fill by) into bits, works on
// them, and writes back only the pixels that changed (enhance/ink_bits.h says with which
// colours). They take pictures of 1, 4, 8 and 24 bits.
//
// Common contract: each reports to the progress sink (one display a run: the command's title,
// stages "Reading the ink...", "Working...", "Writing the changed pixels...", positions 0 to 3,
// a checkpoint before each stage and, in Prune, every few hundred branches). The result is false after
// reporting IDS_CLEAN_NO_PICTURE (no picture, or one without pixels), IDS_CLEAN_DEPTH_NOT_TAKEN,
// IDS_CLEAN_NO_BACKGROUND_ENTRY / IDS_CLEAN_NO_INK_ENTRY (a palette without the colour a change
// needs) or IDS_OUT_OF_STORAGE_NEW_IMAGE (memory), and the picture is unchanged. A cancel gives
// true with the picture unchanged: nothing is written before the last checkpoint has passed.
// `count` (when given) receives what the command counts, 0 when nothing was done.
#pragma once

#include "core/dib_image.h"
#include "core/progress_sink.h"

#include <cstdint>

namespace rastovec::enhance {

struct DespeckleCounts {
    int64_t nSpecks = 0;  // ink components removed
    int64_t nHoles = 0;   // holes filled
};

// Removes every 8-connected ink component of at most maxSpeck pixels, then fills every
// 4-connected background component not touching the border of at most maxHole pixels (0: no
// hole is filled). A component larger than maxSpeck stays whatever its shape.
bool Despeckle(core::DibImage& image, int64_t maxSpeck, int64_t maxHole, core::ProgressSink& progress,
               DespeckleCounts* counts = nullptr);

// Fills every 4-connected background region not touching the border of at most maxArea pixels.
bool FillHoles(core::DibImage& image, int64_t maxArea, core::ProgressSink& progress, int64_t* count = nullptr);

// One pass of Snap Edges (enhance/snap_edges.h); count = pixels changed.
bool SnapEdges(core::DibImage& image, core::ProgressSink& progress, int64_t* count = nullptr);

// Prunes end branches shorter than `length` pixels (enhance/prune.h); count = branches removed.
bool Prune(core::DibImage& image, int64_t length, core::ProgressSink& progress, int64_t* count = nullptr);

}  // namespace rastovec::enhance
