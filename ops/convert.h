// Conversion of a picture into polylines, the whole chain in one operation: the optional
// clean-up (despeckle, fill holes, snap edges), the extraction (thinning, or edge detection
// with the edge map optionally thinned), prune, tracing with the picture before thinning kept
// where the tracing measures on it, then straightening and smoothing of every polyline. The
// batch tool's convert and the Python module's convert both run it; their differences (messages,
// progress bars, cancelling) come in through the hooks.
#pragma once

#include "core/dib_image.h"
#include "core/progress_sink.h"
#include "ops/line_ops.h"
#include "ops/onetouch.h"
#include "ops/result.h"
#include "vector/vector_data.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace rastovec::ops {

struct ConvertSettings {
    // The extraction, the tracing, and whether one-touch gives the picture back unprocessed
    // (oneTouch.bRetainOriginal; the chain with steps of its own always keeps its last step).
    OneTouchSettings oneTouch;
    bool bExtract = true;  // false: the picture is traced as it is (already thinned)
    // Clean-up steps: despeckle, fill holes and snap edges before the extraction, prune after it.
    std::optional<int64_t> despeckle;
    std::optional<int64_t> fillHoles;
    bool bSnapEdges = false;
    std::optional<int64_t> prune;
    // Editing of every polyline after the tracing, asking nothing.
    std::optional<StraightenSettings> straighten;
    bool bSpline = false;

    bool HasCleanSteps() const { return despeckle || fillHoles || bSnapEdges || prune; }
};

struct ConvertHooks {
    // Asked after each step of the chain that succeeded: true stops it there (a cancel).
    std::function<bool()> stop;
    // Told once the chain up to the tracing has run (or failed, or was stopped), with its result
    // and the status text of the step that ran last (0 when no step ran that has one); false
    // ends the conversion there, before the editing. Given, it alone decides whether a chain
    // that succeeded goes on to the editing; without it, stop is asked once more.
    std::function<bool(const Result& traced, unsigned failedId)> traced;
    // The hooks of one editing pass (the desktop command's id, the polylines it goes through);
    // none unless given.
    std::function<EditHooks(unsigned commandId, size_t total)> editing;
    // Told after an editing pass that went through every polyline, with its result.
    std::function<void(unsigned commandId, const Result& edited)> edited;
};

// What a conversion returns: the result of the step it ended with, and the status text the
// desktop shows when that step fails (0 when no step ran that has one).
struct ConvertResult {
    Result result;
    unsigned failedId = 0;
    bool bEdited = false;  // the chain succeeded and every editing pass asked for went through
};

// Whether tracing with these settings puts its lines into layers (by colour or width): the
// vector files then write the layers.
bool TracingMakesLayers(const TraceSettings& trace);

// Converts image into vectors (their old polylines go). Without clean-up steps and thinned edges
// (oneTouch.bThinEdges)
// this is one-touch vectorisation (OneTouch, with its hooks told nothing); otherwise the steps
// run in turn, each stopping the chain when it fails or hooks.stop asks, and the picture keeps
// the result of the last. A pass of the editing that does not end Done ends the conversion with
// its result.
ConvertResult Convert(core::DibImage& image, vector::CVectorData& vectors, const ConvertSettings& settings,
                      core::ProgressSink& progress, const ConvertHooks& hooks = {});

}  // namespace rastovec::ops
