// CRastoView: the thinning commands of the Image menu, Zhang-Suen (32771) and Stentiford
// (32776), run in the common frame of the image-processing commands.
#include "app/processing_frame.h"
#include "app/rasto_view.h"
#include "res/string_ids.h"
#include "skeleton/thinner.h"

namespace rastovec::app {

namespace {

// Thinning shows "Updating display..." before the repaint, then "Thinning done." or, when the
// engine reports failure (no picture, no memory), "Error: Thinning failed.".
int RunThinning(CRastoView& view, int16_t method) {
    const ProcessingTexts texts{res::IDS_THINNING_DONE, res::IDS_THINNING_FAILED, true};
    return RunProcessingCommand(view, texts, [method](core::DibImage& image, core::ProgressSink& progress) {
        return skeleton::Thin(image, method, progress);
    });
}

}  // namespace

void CRastoView::OnImageThinZhangSuen() { m_nLastResult = RunThinning(*this, skeleton::kThinZhangSuen); }

void CRastoView::OnImageThinStentiford() { m_nLastResult = RunThinning(*this, skeleton::kThinStentiford); }

}  // namespace rastovec::app
