// One-touch vectorisation.
#include "ops/onetouch.h"

#include "res/string_ids.h"

namespace rastovec::ops {

Result Extract(core::DibImage& image, const OneTouchSettings& settings, core::ProgressSink& progress,
               const std::function<bool(OneTouchMethod method, const Result& step)>& after) {
    const OneTouchMethod method = settings.method;
    if (method == OneTouchMethod::ZhangSuen || method == OneTouchMethod::Stentiford) {
        const Result thinned = Thin(image, {static_cast<ThinMethod>(method)}, progress);
        after(method, thinned);
        return thinned;
    }
    if (method != OneTouchMethod::Canny) return Result{};
    const Result edges = Canny(image, settings.canny, progress);
    if (!after(method, edges) || !settings.bThinEdges) return edges;
    const Result thinned = Thin(image, {ThinMethod::Stentiford}, progress);
    after(OneTouchMethod::Stentiford, thinned);
    return thinned;
}

Result OneTouch(core::DibImage& image, vector::CVectorData& vectors, const OneTouchSettings& settings,
                core::ProgressSink& progress, const OneTouchHooks& hooks) {
    // The backup holds the unprocessed pixels, taken only when they are put back or the tracing
    // reads the ink before thinning (a copy of the whole picture). Without memory for it (it is
    // then empty) a run that should put them back could not: it stops before anything changes.
    const OneTouchMethod method = settings.method;
    const bool thinning = method == OneTouchMethod::ZhangSuen || method == OneTouchMethod::Stentiford;
    const bool keep = settings.bRetainOriginal || (thinning && ReadsInkBeforeThinning(settings.trace));
    const core::DibImage backup = keep ? core::DibImage(image) : core::DibImage();
    if (settings.bRetainOriginal && backup.IsEmpty() && !image.IsEmpty()) {
        const core::Message message(res::IDS_OUT_OF_STORAGE_NEW_IMAGE);
        progress.Report(message);
        return Failure(message);
    }
    if (hooks.started) hooks.started();
    const Result extraction = Extract(image, settings, progress, [&hooks](OneTouchMethod step, const Result& result) {
        if (hooks.extracted) hooks.extracted(step, result);
        return result.Succeeded();
    });
    if (!extraction.Succeeded()) return extraction;
    if (hooks.tracing) hooks.tracing();
    // The stroke widths are read on the picture as it was before thinning; Canny's edges are
    // outlines, not centre lines, and have none.
    const core::DibImage* ink = thinning && !backup.IsEmpty() ? &backup : nullptr;
    Result traced = Vectorise(image, vectors, settings.trace, progress, ink);
    if (traced.Succeeded() && settings.bRetainOriginal) image.RestoreBits(&backup);
    return traced;
}

}  // namespace rastovec::ops
