// CRastoView: the thinning commands of the Image menu, Zhang-Suen (32771) and Stentiford
// (32776), run in the common frame of the image-processing commands.
#include "app/processing_frame.h"
#include "app/rasto_view.h"
#include "res/string_ids.h"
#include "ops/extract_ops.h"

namespace rastovec::app {

namespace {

// Thinning shows "Updating display..." before the repaint, then "Thinning done." or, when the
// engine reports failure (no picture, no memory), "Error: Thinning failed.".
int RunThinning(CRastoView& view, ops::ThinMethod method) {
    const ProcessingTexts texts{.doneId = res::IDS_THINNING_DONE,
                                .failedId = res::IDS_THINNING_FAILED,
                                .bUpdatingDisplay = true,
                                .commandId = method == ops::ThinMethod::ZhangSuen ? res::ID_IMAGE_THIN_ZHANG_SUEN
                                                                          : res::ID_IMAGE_THIN_STENTIFORD};
    return RunProcessingCommand(view, texts, [method](core::DibImage& image, core::ProgressSink& progress) {
        return ops::Thin(image, {method}, progress).Code();
    });
}

}  // namespace

void CRastoView::OnImageThinZhangSuen() { m_nLastResult = RunThinning(*this, ops::ThinMethod::ZhangSuen); }

void CRastoView::OnImageThinStentiford() { m_nLastResult = RunThinning(*this, ops::ThinMethod::Stentiford); }

}  // namespace rastovec::app
