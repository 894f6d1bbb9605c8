// CRastoView: the edge-detection commands of the Image menu, "Edge Detection - Canny Method"
// (32807), run in the common frame of the image-processing commands, and "Set Canny's
// Parameters" (32808), which edits the three settings the detector reads.
#include "app/canny_param_dlg.h"
#include "app/processing_frame.h"
#include "app/rasto_app.h"
#include "app/rasto_view.h"
#include "res/string_ids.h"
#include "ops/extract_ops.h"

namespace rastovec::app {

void CRastoView::OnImageCanny() {
    // Edge detection shows "Updating display..." before the repaint, then "Edge Detection
    // done." or, when the engine reports failure (no picture, no memory), "Error: Edge
    // Detection failed.".
    const ProcessingTexts texts{.doneId = res::IDS_EDGE_DETECTION_DONE,
                                .failedId = res::IDS_EDGE_DETECTION_FAILED,
                                .bUpdatingDisplay = true,
                                .commandId = res::ID_IMAGE_CANNY};
    m_nLastResult = RunProcessingCommand(*this, texts, [](core::DibImage& image, core::ProgressSink& progress) {
        // The settings are read at the start of every run.
        const CRastoApp& app = *AfxGetApp();
        return ops::Canny(image, {app.m_fCannySigma, app.m_nCannyHigh, app.m_nCannyLow}, progress).Code();
    });
}

void CRastoView::OnImageCannyParams() {
    CRastoApp& app = *AfxGetApp();
    CCannyParamDlg dlg;
    dlg.m_fSigma = app.m_fCannySigma;
    dlg.m_nHigh = app.m_nCannyHigh;
    dlg.m_nLow = app.m_nCannyLow;
    if (GetDialogHost().DoModal(dlg) != IDOK) return;
    app.m_fCannySigma = dlg.m_fSigma;
    app.m_nCannyHigh = dlg.m_nHigh;
    app.m_nCannyLow = dlg.m_nLow;
}

}  // namespace rastovec::app
