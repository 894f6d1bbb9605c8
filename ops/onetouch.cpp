// One-touch vectorisation.
#include "ops/onetouch.h"

#include "res/string_ids.h"

namespace rastovec::ops {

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
    if (method == OneTouchMethod::ZhangSuen || method == OneTouchMethod::Stentiford || method == OneTouchMethod::Canny) {
        const Result extraction = method == OneTouchMethod::Canny
                                      ? Canny(image, settings.canny, progress)
                                      : Thin(image, {static_cast<ThinMethod>(method)}, progress);
        if (hooks.extracted) hooks.extracted(method, extraction);
        if (!extraction.Succeeded()) return extraction;
        if (method == OneTouchMethod::Canny && settings.bThinEdges) {
            const Result thinned = Thin(image, {ThinMethod::Stentiford}, progress);
            if (hooks.extracted) hooks.extracted(OneTouchMethod::Stentiford, thinned);
            if (!thinned.Succeeded()) return thinned;
        }
    }
    if (hooks.tracing) hooks.tracing();
    // The stroke widths are read on the picture as it was before thinning; Canny's edges are
    // outlines, not centre lines, and have none.
    const core::DibImage* ink = thinning && !backup.IsEmpty() ? &backup : nullptr;
    Result traced = Vectorise(image, vectors, settings.trace, progress, ink);
    if (traced.Succeeded() && settings.bRetainOriginal) image.RestoreBits(&backup);
    return traced;
}

}  // namespace rastovec::ops
