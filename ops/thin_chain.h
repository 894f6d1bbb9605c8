// The thinning chains: a custom chain of clean-up steps around the thinning (despeckle, fill
// holes, snap edges, thinning, prune, each on or off with its values) and the best combination,
// whose values come from the picture's own median stroke width. Each runs as one operation
// under one display whose stage text names the step at work.
//
// The chain works on a copy of the picture's ink (core::IsInkColour, the thinning engines'
// test) held as a 1-bit black and white picture; the steps run on it in the order of the
// settings struct, and only a chain that ran to its end writes the result back: black for ink,
// white for the rest, in the picture's depth and colour table (a palette picture's darkest and
// lightest entries). A chain whose thinning is on gives black centre lines one pixel wide.
#pragma once

#include "core/dib_image.h"
#include "core/message.h"
#include "core/progress_sink.h"
#include "ops/extract_ops.h"
#include "ops/result.h"

#include <cstdint>

namespace rastovec::ops {

struct ChainSettings {
    bool bDespeckle = true;
    int64_t nSpeckSize = 4;  // ink components of at most this many pixels go
    int64_t nHoleSize = 0;   // holes inside ink of at most this many pixels are filled (0: none)
    bool bFillHoles = true;
    int64_t nHoleArea = 16;  // background regions off the border of at most this many pixels
    bool bSnapEdges = true;
    bool bThin = true;
    ThinMethod method = ThinMethod::Stentiford;
    bool bPrune = true;
    int32_t nPruneLength = 10;  // end branches shorter than this many pixels go

    bool operator==(const ChainSettings&) const = default;
};

// What a chain ran with: its settings (the best combination's as derived), and for the best
// combination the stroke width they came from.
struct ChainReport {
    ChainSettings used;
    int32_t nStrokeWidth = 0;
    bool bMeasured = false;  // the stroke width was measured (best combination)
};

// The best combination for median stroke width w: despeckle N = w^2 / 2 (rounded down, no
// holes), fill holes A = w^2, snap edges, Stentiford thinning, prune L = 2 w.
ChainSettings BestChainFor(int32_t strokeWidth);

// Runs the chain. Display: IDS_PROGRESS_THIN_CUSTOM, 0 ... 100, a slot of the bar for each step
// that is on; the status line names each step as it starts (IDS_STAGE_DESPECKLING,
// IDS_STAGE_FILLING_HOLES, IDS_STAGE_SNAPPING_EDGES, IDS_STAGE_THINNING, IDS_STAGE_PRUNING),
// with a checkpoint before each. report (when given) gets the settings used. Failed with
// IDS_CLEAN_NO_PICTURE, IDS_CLEAN_DEPTH_NOT_TAKEN, IDS_CHAIN_VALUE_RANGE (a value below 0),
// IDS_NOT_ENOUGH_MEMORY_FOR_COMMAND or the thinning engine's memory message, the picture
// untouched; Cancelled with the picture untouched.
Result ThinCustom(core::DibImage& image, const ChainSettings& settings, core::ProgressSink& progress,
                  ChainReport* report = nullptr);

// The best combination: measures the median stroke width (enhance::MeasureStrokeWidth, stage
// IDS_STAGE_MEASURING_STROKES), then runs BestChainFor(w) as ThinCustom does, under the display
// IDS_PROGRESS_THIN_BEST. report (when given) gets w and the settings, also on a Cancel after
// the measure. Fails and cancels as ThinCustom.
Result ThinBest(core::DibImage& image, core::ProgressSink& progress, ChainReport* report = nullptr);

// "Best Combination done: stroke width w, despeckle N, fill holes A, snap edges, prune L".
core::Message BestCombinationDone(const ChainReport& report);

}  // namespace rastovec::ops
