// CRastoView: the grey-scale and thresholding commands of the Image menu (32798, 32801).
#include "app/processing_frame.h"
#include "app/rasto_view.h"
#include "app/threshold_dlg.h"
#include "ops/picture_ops.h"
#include "res/string_ids.h"

namespace rastovec::app {

// Both commands pass a picture operation as a lambda to RunProcessingCommand, together with the
// status texts and command ID, and keep the returned code in m_nLastResult. Thresholding first
// asks for its bounds in a dialog that starts from the view's current ones.
void CRastoView::OnImageGreyScale() {
    const ProcessingTexts texts{.doneId = res::IDS_GREY_SCALE_DONE,
                                .failedId = res::IDS_GREY_SCALE_FAILED,
                                .bUpdatingDisplay = false,
                                .commandId = res::ID_IMAGE_GREY_SCALE};
    m_nLastResult = RunProcessingCommand(*this, texts,
                                         [](core::DibImage& image, core::ProgressSink& progress) {
                                             return ops::Grey(image, progress).Code();
                                         });
}

void CRastoView::OnImageThreshold() {
    CThresholdDlg dlg;
    dlg.SetViewBounds(m_dwLowerBound, m_dwUpperBound);
    if (GetDialogHost().DoModal(dlg) != IDOK) return;  // cancelled: nothing happens, no status text
    // Kept in the view before the run, so the next dialog opens with these bounds even if the
    // processing fails.
    m_dwLowerBound = dlg.m_dwLowerBound;
    m_dwUpperBound = dlg.m_dwUpperBound;
    // The lambda captures these copies by value, so the run works with the bounds accepted here
    // whatever happens to the members.
    const uint32_t lower = m_dwLowerBound;
    const uint32_t upper = m_dwUpperBound;
    const ProcessingTexts texts{.doneId = res::IDS_THRESHOLDING_DONE,
                                .failedId = res::IDS_THRESHOLDING_FAILED,
                                .bUpdatingDisplay = false,
                                .commandId = res::ID_IMAGE_THRESHOLD};
    m_nLastResult = RunProcessingCommand(*this, texts, [lower, upper](core::DibImage& image, core::ProgressSink& progress) {
        return ops::Threshold(image, {lower, upper}, progress).Code();
    });
}

}  // namespace rastovec::app
