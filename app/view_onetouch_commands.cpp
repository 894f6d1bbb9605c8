// CRastoView: one-touch vectorisation (32809), extraction and tracing in one command, and its
// option dialog (32810).
#include "app/rasto_view.h"

#include "app/command_router.h"
#include "app/dialog_host.h"
#include "app/onetouch_dlg.h"
#include "app/rasto_app.h"
#include "app/reduction_dlg.h"
#include "core/platform.h"
#include "core/shell.h"
#include "core/window_progress.h"
#include "res/string_ids.h"
#include "ops/extract_ops.h"
#include "ops/line_ops.h"

namespace rastovec::app {

namespace {
// Runs the extraction the method names; false (after its failure text) when it failed.
// Any other method extracts nothing and counts as a success.
bool Extract(CRastoDoc& doc, const CRastoApp& app, int16_t method, bool retain) {
    if (method == 0 || method == 1) {
        core::WindowProgress progress;
        if (!ops::Thin(doc.m_dibImage, {static_cast<ops::ThinMethod>(method)}, progress).Succeeded()) {
            core::ShowStatusString(0, res::IDS_THINNING_FAILED);
            return false;
        }
        if (!retain) doc.SetModifiedFlag(true);
        core::ShowStatusString(0, res::IDS_THINNING_DONE);
    } else if (method == 2) {
        const ops::CannySettings settings{app.m_fCannySigma, app.m_nCannyHigh, app.m_nCannyLow};
        core::WindowProgress progress;
        if (!ops::Canny(doc.m_dibImage, settings, progress).Succeeded()) {
            core::ShowStatusString(0, res::IDS_EDGE_DETECTION_FAILED);
            return false;
        }
        if (!retain) doc.SetModifiedFlag(true);
        core::ShowStatusString(0, res::IDS_EDGE_DETECTION_DONE);
    }
    return true;
}
}  // namespace

void CRastoView::OnVectorOneTouch() {
    // Extraction and tracing pump events at their checkpoints: no other command may start.
    CommandBusyScope busy;
    CRastoDoc& doc = GetDocument();
    CRastoApp& app = *AfxGetApp();
    m_bLastCrowded = 0;
    const bool retain = app.m_bRetainOriginal == 1;  // read once, at the start
    // The backup holds the unprocessed pixels. Without memory for it (it is then empty) a run
    // that should put them back could not: it stops before anything changes.
    const core::DibImage backup(doc.m_dibImage);
    if (retain && backup.IsEmpty() && !doc.m_dibImage.IsEmpty()) {
        core::MessageBoxString(res::IDS_OUT_OF_STORAGE_NEW_IMAGE);
        m_nLastResult = 0;
        return;
    }
    core::WaitCursor wait;
    core::ShowStatusString(0, res::IDS_PROCESSING);
    if (!Extract(doc, app, app.m_nOneTouchMethod, retain)) {
        m_nLastResult = 0;
        return;
    }
    core::WindowProgress progress;
    core::ShowStatusString(0, res::IDS_PROCESSING);
    const ops::Result traced = ops::Vectorise(doc.m_dibImage, doc, TraceSettingsOf(app), progress);
    m_nLastResult = traced.Code();
    m_bLastCrowded = traced.bCrowded;
    if (m_nLastResult) {
        core::WaitCursor repaintWait;
        if (retain) doc.m_dibImage.RestoreBits(&backup);
        InvalidateAllViews();
        doc.UpdateHistograms();
        core::ShowStatusString(0, res::IDS_VECTORISATION_DONE);
    } else {
        core::ShowStatusString(0, res::IDS_VECTORISATION_FAILED);
    }
}

void CRastoView::OnVectorOneTouchOption() {
    // The dialog's OK writes the settings; the result is not needed here.
    COneTouchDlg dialog(*AfxGetApp());
    GetDialogHost().DoModal(dialog);
}

}  // namespace rastovec::app
