// The clean-up operations on a picture: Negative, Brightness, Contrast (the colours), and
// Despeckle, Fill Holes, Snap Edges, Prune (the ink, as the thinning engines see it). Each takes
// a plain settings struct, the picture and a progress sink and returns a Result (ops/result.h);
// the engines are enhance/point_ops.h and enhance/morphology.h, whose contracts hold here.
//
// Every one: Failed with the engine's message and the picture unchanged on a picture it cannot
// work on (IDS_CLEAN_NO_PICTURE: none, or one without pixels; IDS_CLEAN_DEPTH_NOT_TAKEN: a
// depth other than 1, 4, 8, 24), when a palette lacks a colour a change needs, or when memory
// runs out (IDS_OUT_OF_STORAGE_NEW_IMAGE); Cancelled with the picture unchanged; Done
// otherwise, with nCount as each says. Settings outside their range are the caller's to refuse
// (the limits are below); the engines take a level beyond ±100 as the nearer bound.
#pragma once

#include "core/dib_image.h"
#include "core/progress_sink.h"
#include "ops/result.h"

#include <cstdint>

namespace rastovec::ops {

// Negative: every channel x becomes 255 - x (palette pictures: their colour table).
Result Negative(core::DibImage& image, core::ProgressSink& progress);

// Brightness and Contrast by a level from -100 to +100.
struct LevelSettings {
    static constexpr int kMin = -100, kMax = 100;
    int nValue = 0;
};
Result Brightness(core::DibImage& image, const LevelSettings& settings, core::ProgressSink& progress);
Result Contrast(core::DibImage& image, const LevelSettings& settings, core::ProgressSink& progress);

// Despeckle: ink components of at most nSpecks pixels removed, then holes of at most nHoles
// pixels filled (0: none). nCount = specks removed; the holes filled come beside the result.
struct DespeckleSettings {
    // The limits the desktop's dialog and the batch tool take.
    static constexpr int64_t kMinSpecks = 1, kMaxSpecks = 100000000;
    static constexpr int64_t kMinHoles = 0, kMaxHoles = 100000000;
    int64_t nSpecks = 4;
    int64_t nHoles = 0;
};
struct DespeckleResult {
    Result result;
    int64_t nHoles = 0;  // holes filled
};
DespeckleResult Despeckle(core::DibImage& image, const DespeckleSettings& settings, core::ProgressSink& progress);

// Fill Holes: background regions not touching the border of at most nArea pixels become ink.
// nCount = holes filled.
struct FillHolesSettings {
    static constexpr int64_t kMinArea = 1, kMaxArea = 1000000000;
    int64_t nArea = 16;
};
Result FillHoles(core::DibImage& image, const FillHolesSettings& settings, core::ProgressSink& progress);

// Snap Edges, one pass. nCount = pixels changed.
Result SnapEdges(core::DibImage& image, core::ProgressSink& progress);

// Prune: end branches shorter than nLength pixels removed, the shortest first, until none is
// left (enhance/prune.h). nCount = branches removed.
struct PruneSettings {
    static constexpr int64_t kMinLength = 1, kMaxLength = 1000000;
    int64_t nLength = 10;
};
Result Prune(core::DibImage& image, const PruneSettings& settings, core::ProgressSink& progress);

}  // namespace rastovec::ops
