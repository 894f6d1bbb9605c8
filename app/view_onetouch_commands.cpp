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
#include "ops/onetouch.h"
#include "res/string_ids.h"

#include <optional>

namespace rastovec::app {

void CRastoView::OnVectorOneTouch() {
    // Extraction and tracing pump events at their checkpoints: no other command may start.
    CommandBusyScope busy;
    CRastoDoc& doc = GetDocument();
    const CRastoApp& app = *AfxGetApp();
    m_bLastCrowded = 0;
    // The settings are read once, at the start.
    ops::OneTouchSettings settings;
    settings.method = static_cast<ops::OneTouchMethod>(app.m_nOneTouchMethod);
    settings.bRetainOriginal = app.m_bRetainOriginal == 1;
    settings.bThinEdges = app.m_bThinCannyEdges == 1;
    settings.canny = {app.m_fCannySigma, app.m_nCannyHigh, app.m_nCannyLow};
    settings.trace = TraceSettingsOf(app, *this);
    std::optional<core::WaitCursor> wait;
    ops::OneTouchHooks hooks;
    bool started = false;
    hooks.started = [&wait, &started] {
        started = true;
        wait.emplace();
        core::ShowStatusString(0, res::IDS_PROCESSING);
    };
    bool extracted = false;
    hooks.extracted = [&doc, &settings, &extracted](ops::OneTouchMethod method, const ops::Result& extraction) {
        const bool canny = method == ops::OneTouchMethod::Canny;
        if (!extraction.Succeeded()) {
            core::ShowStatusString(0, canny ? res::IDS_EDGE_DETECTION_FAILED : res::IDS_THINNING_FAILED);
            return;
        }
        extracted = true;
        if (!settings.bRetainOriginal) doc.SetModifiedFlag(true);
        core::ShowStatusString(0, canny ? res::IDS_EDGE_DETECTION_DONE : res::IDS_THINNING_DONE);
    };
    bool tracing = false;
    hooks.tracing = [&tracing] {
        tracing = true;
        core::ShowStatusString(0, res::IDS_PROCESSING);
    };
    // After a crowded pixel the tracing's progress window stays open until the failure text
    // is shown.
    if (!doc.BeginStep(res::ID_VECTOR_ONE_TOUCH, StepParts::Both)) return;
    const size_t linesBefore = doc.m_polylines.size();
    core::WindowProgress progress;
    const ops::Result result = ops::OneTouch(doc.m_dibImage, doc, settings, progress, hooks);
    // The picture the document holds changed unless the original was kept and the run came
    // through; a retaining run counts as no change of the picture (it does not mark it
    // modified), though a failed one leaves the extraction: Undo brings the original back.
    const bool pictureChanged = extracted && !(settings.bRetainOriginal && result.Succeeded());
    doc.EndStep(pictureChanged || result.Succeeded() || doc.m_polylines.size() != linesBefore,
                extracted && !settings.bRetainOriginal ? StepParts::Both : StepParts::Vectors);
    m_nLastResult = result.Code();
    m_bLastCrowded = result.bCrowded;
    if (m_nLastResult) {
        core::WaitCursor repaintWait;
        InvalidateAllViews();
        doc.UpdateHistograms();
        core::ShowStatusString(0, res::IDS_VECTORISATION_DONE);
    } else if (tracing) {
        // A failed or cancelled tracing leaves the extraction's picture in the document (also
        // when the original was to be retained): the windows and the histograms show it, so
        // that what the user sees is what Save Image would write.
        if (extracted) {
            core::WaitCursor repaintWait;
            InvalidateAllViews();
            doc.UpdateHistograms();
        }
        core::ShowStatusString(0, res::IDS_VECTORISATION_FAILED);
    } else if (!started) {
        // Refused before it began (no memory for the backup): the message box said why, and
        // the status line must not go on saying "Ready".
        core::ShowStatusString(0, res::IDS_VECTORISATION_FAILED);
    }
}

void CRastoView::OnVectorOneTouchOption() {
    // The dialog's OK writes the settings; the result is not needed here.
    COneTouchDlg dialog(*AfxGetApp());
    GetDialogHost().DoModal(dialog);
}

}  // namespace rastovec::app
