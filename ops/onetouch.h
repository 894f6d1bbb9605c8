// One-touch vectorisation: extraction (thinning by either method, or Canny edge detection) and
// tracing in one operation, optionally giving the picture back as it was before.
#pragma once

#include "core/dib_image.h"
#include "core/progress_sink.h"
#include "ops/extract_ops.h"
#include "ops/line_ops.h"
#include "ops/result.h"
#include "vector/vector_data.h"

#include <cstdint>
#include <functional>

namespace rastovec::ops {

// The extraction one-touch runs, numbered as the setting numbers them; any other number
// extracts nothing and traces the picture as it is.
enum class OneTouchMethod : int16_t { ZhangSuen = 0, Stentiford = 1, Canny = 2 };

struct OneTouchSettings {
    OneTouchMethod method = OneTouchMethod::Stentiford;
    bool bRetainOriginal = true;  // the picture is given back unprocessed once the tracing succeeded
    // Canny's edge map thinned by Stentiford before it is traced: the outlines of a stroke are
    // lines two or more pixels wide where they run diagonally or meet, which the tracer refuses
    // as crowded pixels.
    bool bThinEdges = false;
    CannySettings canny;
    TraceSettings trace;
};

struct OneTouchHooks {
    // Told when the run has its backup and starts its work.
    std::function<void()> started;
    // Told once the extraction has run (not when the method extracts nothing), with its result;
    // the desktop shows the extraction's done or failed text here. Thinning Canny's edges is
    // told as a second extraction, by Stentiford.
    std::function<void(OneTouchMethod method, const Result& extraction)> extracted;
    // Told just before the tracing begins.
    std::function<void()> tracing;
};

// The extraction one-touch runs: thinning by the method, or Canny edge detection and, with
// bThinEdges, Stentiford thinning of the edge map; nothing (Done) for any other method. after is
// told each step's result (the edge map's thinning as Stentiford) and answers whether the
// extraction goes on. Returns the result of the last step that ran.
Result Extract(core::DibImage& image, const OneTouchSettings& settings, core::ProgressSink& progress,
               const std::function<bool(OneTouchMethod method, const Result& step)>& after);

// Extracts (and, for Canny with bThinEdges, thins the edge map), then traces into vectors
// (their old polylines go). Failed with "Out of storage in
// new image." and nothing changed when the picture must be retained and no copy of it can be
// had; Failed with the extraction's result when that failed (the tracing does not run); else
// the tracing's result (Vectorise; with trace.bLineWidths after a thinning, every polyline gets
// its stroke width measured on the picture as it was before the thinning). The picture keeps the extraction's result unless
// bRetainOriginal and the tracing succeeded.
Result OneTouch(core::DibImage& image, vector::CVectorData& vectors, const OneTouchSettings& settings,
                core::ProgressSink& progress, const OneTouchHooks& hooks = {});

}  // namespace rastovec::ops
