// The clean-up steps of the thinning chains: each a call of the clean-up engine of its kind.
// The engines behind them are chosen here alone (the plain reference versions for now).
#include "ops/thin_chain_steps.h"

#include "enhance/morphology_reference.h"

namespace rastovec::ops::chain {

bool Despeckle(core::DibImage& work, int64_t maxSpeck, int64_t maxHole, core::ProgressSink& progress) {
    return enhance::reference::Despeckle(work, maxSpeck, maxHole, progress);
}

bool FillHoles(core::DibImage& work, int64_t maxArea, core::ProgressSink& progress) {
    return enhance::reference::FillHoles(work, maxArea, progress);
}

bool SnapEdges(core::DibImage& work, core::ProgressSink& progress) { return enhance::reference::SnapEdges(work, progress); }

bool Prune(core::DibImage& work, int32_t minLength, core::ProgressSink& progress) {
    return enhance::reference::Prune(work, minLength, progress);
}

}  // namespace rastovec::ops::chain
