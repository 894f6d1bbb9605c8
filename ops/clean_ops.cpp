// The clean-up operations: the engines' results as operation results.
#include "ops/clean_ops.h"

#include "enhance/morphology.h"
#include "enhance/point_ops.h"

namespace rastovec::ops {

namespace {

// The result of an engine that counts what it did: run(&count) runs it (false: failed).
template <class Run>
Result Counted(core::ProgressSink& progress, const Run& run) {
    // Taken before the engine runs: read afterwards, the size would include whatever the engine
    // itself reported.
    const size_t since = progress.Reported().size();
    // Stays 0 in the result when the engine returns without setting it.
    int64_t count = 0;
    const bool ok = run(&count);
    Result result = Finished(progress, since, ok);
    result.nCount = count;
    return result;
}

}  // namespace

Result Negative(core::DibImage& image, core::ProgressSink& progress) {
    // A variable of its own, because the order in which a call's arguments are evaluated is not
    // fixed, and the engine could otherwise run before the size is read.
    const size_t since = progress.Reported().size();
    return Finished(progress, since, enhance::Negative(image, progress));
}

Result Brightness(core::DibImage& image, const LevelSettings& settings, core::ProgressSink& progress) {
    const size_t since = progress.Reported().size();
    // The level goes on unchecked; by the engines' contract 150 would act as 100.
    return Finished(progress, since, enhance::Brightness(image, settings.nValue, progress));
}

Result Contrast(core::DibImage& image, const LevelSettings& settings, core::ProgressSink& progress) {
    const size_t since = progress.Reported().size();
    return Finished(progress, since, enhance::Contrast(image, settings.nValue, progress));
}

// Does not go through Counted, which carries a single number, while this engine fills in two.
DespeckleResult Despeckle(core::DibImage& image, const DespeckleSettings& settings, core::ProgressSink& progress) {
    const size_t since = progress.Reported().size();
    enhance::DespeckleCounts counts;
    const bool ok = enhance::Despeckle(image, settings.nSpecks, settings.nHoles, progress, &counts);
    DespeckleResult out{Finished(progress, since, ok), counts.nHoles};
    // With 12 specks removed and 3 holes filled, result.nCount is 12 and the nHoles beside it 3.
    out.result.nCount = counts.nSpecks;
    return out;
}

Result FillHoles(core::DibImage& image, const FillHolesSettings& settings, core::ProgressSink& progress) {
    return Counted(progress, [&](int64_t* filled) { return enhance::FillHoles(image, settings.nArea, progress, filled); });
}

Result SnapEdges(core::DibImage& image, core::ProgressSink& progress) {
    return Counted(progress, [&](int64_t* changed) { return enhance::SnapEdges(image, progress, changed); });
}

Result Prune(core::DibImage& image, const PruneSettings& settings, core::ProgressSink& progress) {
    // The lambda adds the picture and the setting, so Counted needs to know only the pointer for
    // the count.
    return Counted(progress, [&](int64_t* removed) { return enhance::Prune(image, settings.nLength, progress, removed); });
}

}  // namespace rastovec::ops
