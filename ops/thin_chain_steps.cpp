// The clean-up steps of the thinning chains: each the clean-up command's own engine
// (enhance/morphology.h) on the chain's working picture.
#include "ops/thin_chain_steps.h"

#include "enhance/morphology.h"

namespace rastovec::ops::chain {

bool Despeckle(core::DibImage& work, int64_t maxSpeck, int64_t maxHole, core::ProgressSink& progress) {
    return enhance::Despeckle(work, maxSpeck, maxHole, progress);
}

bool FillHoles(core::DibImage& work, int64_t maxArea, core::ProgressSink& progress) {
    return enhance::FillHoles(work, maxArea, progress);
}

bool SnapEdges(core::DibImage& work, core::ProgressSink& progress) { return enhance::SnapEdges(work, progress); }

bool Prune(core::DibImage& work, int32_t minLength, core::ProgressSink& progress) {
    return enhance::Prune(work, minLength, progress);
}

}  // namespace rastovec::ops::chain
