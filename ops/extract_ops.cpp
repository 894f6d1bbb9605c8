// The extraction operations.
#include "ops/extract_ops.h"

#include "skeleton/canny.h"
#include "skeleton/thinner.h"

namespace rastovec::ops {

Result Thin(core::DibImage& image, const ThinSettings& settings, core::ProgressSink& progress) {
    // The sink may already hold messages of earlier steps, so their count is taken before the work
    // starts and marks where this run's own begin.
    const size_t since = progress.Reported().size();
    return Finished(progress, since, skeleton::Thin(image, static_cast<int16_t>(settings.method), progress) != 0);
}

Result Canny(core::DibImage& image, const CannySettings& settings, core::ProgressSink& progress) {
    const size_t since = progress.Reported().size();
    // Filled by position: the high threshold goes before the low one.
    const skeleton::CannyParams params{settings.fSigma, settings.nHigh, settings.nLow};
    return Finished(progress, since, skeleton::DetectEdges(image, skeleton::kCannyMethod, params, progress) != 0);
}

}  // namespace rastovec::ops
