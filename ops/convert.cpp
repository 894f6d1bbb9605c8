// Conversion of a picture into polylines: the chain of steps, then the editing.
#include "ops/convert.h"

#include "ops/clean_ops.h"
#include "ops/extract_ops.h"
#include "res/string_ids.h"

namespace rastovec::ops {

namespace {

// The steps in turn, as the desktop user would run the commands: each sets failedId to its
// status text before it runs and stops the chain when it fails or a stop is asked for.
Result RunChain(core::DibImage& image, vector::CVectorData& vectors, const ConvertSettings& settings,
                core::ProgressSink& progress, const ConvertHooks& hooks, unsigned& failedId) {
    const OneTouchSettings& oneTouch = settings.oneTouch;
    Result result;
    std::optional<core::DibImage> beforeThinning;
    const auto stopped = [&] { return !result.Succeeded() || (hooks.stop && hooks.stop()); };
    if (settings.despeckle) {
        failedId = res::IDS_DESPECKLE_FAILED;
        result = Despeckle(image, {*settings.despeckle, 0}, progress).result;
        if (stopped()) return result;
    }
    if (settings.fillHoles) {
        failedId = res::IDS_FILL_HOLES_FAILED;
        result = FillHoles(image, {*settings.fillHoles}, progress);
        if (stopped()) return result;
    }
    if (settings.bSnapEdges) {
        failedId = res::IDS_SNAP_EDGES_FAILED;
        result = SnapEdges(image, progress);
        if (stopped()) return result;
    }
    if (settings.bExtract) {
        // Measured on the ink as the thinning took it: after the clean-up, before the thinning
        // (a pixel backup; a palette's colours stay in image). Canny's edges are outlines and
        // have no such picture.
        if (oneTouch.method != OneTouchMethod::Canny && ReadsInkBeforeThinning(oneTouch.trace)) beforeThinning.emplace(image);
        bool halted = false;
        result = Extract(image, oneTouch, progress, [&](OneTouchMethod step, const Result& extraction) {
            failedId = step == OneTouchMethod::Canny ? res::IDS_EDGE_DETECTION_FAILED : res::IDS_THINNING_FAILED;
            halted = !extraction.Succeeded() || (hooks.stop && hooks.stop());
            return !halted;
        });
        if (halted) return result;
    }
    if (settings.prune) {
        failedId = res::IDS_PRUNE_FAILED;
        result = Prune(image, {*settings.prune}, progress);
        if (stopped()) return result;
    }
    failedId = res::IDS_VECTORISATION_FAILED;
    const core::DibImage* ink = beforeThinning && !beforeThinning->IsEmpty() ? &*beforeThinning : nullptr;
    return Vectorise(image, vectors, oneTouch.trace, progress, ink);
}

// One-touch vectorisation, telling failedId by the step that ran last.
Result RunOneTouch(core::DibImage& image, vector::CVectorData& vectors, const OneTouchSettings& settings,
                   core::ProgressSink& progress, unsigned& failedId) {
    OneTouchHooks hooks;
    hooks.extracted = [&failedId](OneTouchMethod method, const Result& extraction) {
        if (!extraction.Succeeded())
            failedId = method == OneTouchMethod::Canny ? res::IDS_EDGE_DETECTION_FAILED : res::IDS_THINNING_FAILED;
    };
    hooks.tracing = [&failedId] { failedId = res::IDS_VECTORISATION_FAILED; };
    return OneTouch(image, vectors, settings, progress, hooks);
}

// One editing pass over every polyline; true when it went through.
template <class Pass>
bool Edit(unsigned commandId, vector::CVectorData& vectors, const ConvertHooks& hooks, Result& result, Pass pass) {
    const std::vector<int32_t> ids = AllIds(vectors);
    const EditHooks editHooks = hooks.editing ? hooks.editing(commandId, ids.size()) : EditHooks{};
    const Result edited = pass(ids, editHooks);
    if (edited.outcome != Outcome::Done) {
        result = edited;
        return false;
    }
    if (hooks.edited) hooks.edited(commandId, edited);
    return true;
}

}  // namespace

bool TracingMakesLayers(const TraceSettings& trace) { return trace.nColourLayers > 0 || !trace.widthLayers.empty(); }

ConvertResult Convert(core::DibImage& image, vector::CVectorData& vectors, const ConvertSettings& settings,
                      core::ProgressSink& progress, const ConvertHooks& hooks) {
    ConvertResult run;
    const bool oneTouch = settings.bExtract && !settings.HasCleanSteps() && !settings.oneTouch.bThinEdges;
    run.result = oneTouch ? RunOneTouch(image, vectors, settings.oneTouch, progress, run.failedId)
                          : RunChain(image, vectors, settings, progress, hooks, run.failedId);
    if (hooks.traced) {
        if (!hooks.traced(run.result, run.failedId) || !run.result.Succeeded()) return run;
    } else if (!run.result.Succeeded() || (hooks.stop && hooks.stop())) {
        return run;
    }
    if (settings.straighten &&
        !Edit(res::ID_VECTOR_POLY_TO_STRAIGHT, vectors, hooks, run.result,
              [&](const std::vector<int32_t>& ids, const EditHooks& editHooks) {
                  return Straighten(vectors, ids, *settings.straighten, editHooks);
              }))
        return run;
    if (settings.bSpline &&
        !Edit(res::ID_VECTOR_SPLINE_SMOOTH, vectors, hooks, run.result,
              [&](const std::vector<int32_t>& ids, const EditHooks& editHooks) {
                  return Spline(vectors, ids, editHooks);
              }))
        return run;
    run.bEdited = true;
    return run;
}

}  // namespace rastovec::ops
