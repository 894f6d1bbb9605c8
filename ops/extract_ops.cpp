// The extraction operations.
#include "ops/extract_ops.h"

#include "ops/recording_sink.h"
#include "skeleton/canny.h"
#include "skeleton/thinner.h"

namespace rastovec::ops {

Result Thin(core::DibImage& image, const ThinSettings& settings, core::ProgressSink& progress) {
    RecordingSink sink(progress);
    return sink.Finish(skeleton::Thin(image, static_cast<int16_t>(settings.method), sink) != 0);
}

Result Canny(core::DibImage& image, const CannySettings& settings, core::ProgressSink& progress) {
    RecordingSink sink(progress);
    const skeleton::CannyParams params{settings.fSigma, settings.nHigh, settings.nLow};
    return sink.Finish(skeleton::DetectEdges(image, skeleton::kCannyMethod, params, sink) != 0);
}

}  // namespace rastovec::ops
