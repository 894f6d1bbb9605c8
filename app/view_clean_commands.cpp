// CRastoView: the Image menu's clean-up commands — Negative (32850), Brightness (32851),
// Contrast (32852), Despeckle (32841), Prune (32842), Fill Holes (32862), Snap Edges (32863)
// — each an operation of ops/clean_ops.h run in the processing frame as one undo step.
#include "app/adjust_dlg.h"
#include "app/clean_dlgs.h"
#include "app/processing_frame.h"
#include "app/rasto_app.h"
#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "core/message.h"
#include "core/progress_sink.h"
#include "core/shell.h"
#include "core/number_text.h"
#include "core/window_progress.h"
#include "ops/clean_ops.h"
#include "ops/raster_ops.h"
#include "ops/thin_chain.h"
#include "res/string_ids.h"

#include <cmath>
#include <functional>
#include <string>

namespace rastovec::app {

namespace {

using CleanOperation = std::function<ops::Result(core::DibImage&, core::ProgressSink&)>;

// Runs one clean-up operation in the processing frame. A picture it cannot work on is said in
// a message box (the sink's); a refusal or a cancel leaves the picture and the history as they
// were. The done text is made from the result.
int RunClean(CRastoView& view, unsigned commandId, unsigned failedId, const CleanOperation& operation,
             const std::function<std::string(const ops::Result&)>& doneText) {
    // The three callbacks below share this result by reference: the operation fills it, then
    // `changed` and `showDone` read it. It lives on this stack frame, so none of them may be kept
    // or called after RunProcessingCommand has returned.
    ops::Result last;
    ProcessingTexts texts{.doneId = 0, .failedId = failedId, .bUpdatingDisplay = false, .commandId = commandId};
    // Only Done counts as a change. The returned code alone cannot tell, because a cancelled run
    // can also reach `showDone`, which has a branch of its own for it.
    texts.changed = [&last] { return last.outcome == ops::Outcome::Done; };
    texts.showDone = [&last, &doneText] {
        if (last.outcome == ops::Outcome::Cancelled) core::ShowStatusString(0, res::IDS_CANCELLED);
        else core::ShowStatusText(0, "%s", doneText(last).c_str());
    };
    // The operation reports why it refuses to the frame's progress sink, which shows it.
    return RunProcessingCommand(view, texts, [&](core::DibImage& image, core::ProgressSink& progress) {
        // Stored before the code is returned, so that the frame's later questions to `changed` and
        // `showDone` are answered from this run and not from the default result.
        last = operation(image, progress);
        return last.Code();
    });
}

std::string CountText(unsigned formatId, int64_t count) {
    // int64_t is long on some platforms and long long on others; the cast gives the formatter the
    // same argument type on all of them.
    return core::FormattedMessage(formatId, static_cast<long long>(count)).Text();
}

}  // namespace

// Needs no settings, so the operation itself is handed over, without a dialog or a wrapping
// lambda.
void CRastoView::OnImageNegative() {
    m_nLastResult = RunClean(*this, res::ID_IMAGE_NEGATIVE, res::IDS_NEGATIVE_FAILED, ops::Negative,
                             [](const ops::Result&) { return core::MessageOf(res::IDS_NEGATIVE_DONE).Text(); });
}

// Brightness and Contrast: the dialog's preview shows the picture changed by each value the
// user sets, from the picture as it was; Cancel puts it back, OK runs the command on it.
void CRastoView::RunLevelCommand(unsigned commandId) {
    // Any command other than Brightness is treated as Contrast, here and in every choice of text
    // below.
    const bool brightness = commandId == res::ID_IMAGE_BRIGHTNESS;
    // Both operations must keep the same signature, since one function pointer stands for either.
    const auto level = brightness ? ops::Brightness : ops::Contrast;
    CRastoDoc& doc = m_document;
    // Tested before the dialog opens, because the copy and the preview below already need a
    // picture; RunClean would come too late to say so.
    if (doc.m_dibImage.IsEmpty()) {
        core::MessageBoxString(res::IDS_CLEAN_NO_PICTURE);
        return;
    }
    core::DibImage original;
    if (!original.CopyFrom(doc.m_dibImage)) {
        core::MessageBoxString(res::IDS_OUT_OF_STORAGE_NEW_IMAGE);
        return;
    }
    bool previewed = false;
    CAdjustDlg dialog(brightness ? res::IDD_BRIGHTNESS : res::IDD_CONTRAST);
    // The callback refers to locals of this method and reads `original`, which is moved from after
    // DoModal. It must therefore run only while the dialog is open.
    dialog.onPreview = [&](int32_t value) {
        core::QuietProgress quiet;
        // Starting from the untouched copy each time keeps the values from adding up: 20 followed
        // by 30 shows the picture changed by 30, not by 50. Returning to 0 shows the original
        // itself.
        if (!doc.m_dibImage.CopyFrom(original)) return;
        if (value != 0) level(doc.m_dibImage, {value}, quiet);
        previewed = true;
        doc.UpdateAllViews(nullptr, 0);
    };
    const int answer = GetDialogHost().DoModal(dialog);
    // Done after OK as well as after Cancel, and before RunClean. The command must start from the
    // original pixels: otherwise a previewed 20 would be applied a second time, and the undo step
    // would hold the preview instead of the original.
    if (previewed) {
        doc.m_dibImage = std::move(original);
        doc.UpdateAllViews(nullptr, 0);
    }
    // A value of 0 would change nothing, so it ends like Cancel: no undo step, and m_nLastResult
    // keeps its old value.
    if (answer != IDOK || dialog.m_nValue == 0) return;
    const int32_t value = dialog.m_nValue;
    m_nLastResult = RunClean(
        *this, commandId, brightness ? res::IDS_BRIGHTNESS_FAILED : res::IDS_CONTRAST_FAILED,
        [level, value](core::DibImage& image, core::ProgressSink& progress) { return level(image, {value}, progress); },
        [brightness](const ops::Result&) { return core::MessageOf(brightness ? res::IDS_BRIGHTNESS_DONE : res::IDS_CONTRAST_DONE).Text(); });
}

void CRastoView::OnImageBrightness() { RunLevelCommand(res::ID_IMAGE_BRIGHTNESS); }
void CRastoView::OnImageContrast() { RunLevelCommand(res::ID_IMAGE_CONTRAST); }

void CRastoView::OnImageDespeckle() {
    CRastoApp& app = *AfxGetApp();
    CDespeckleDlg dialog;
    dialog.m_nSpecks = app.m_nSpeckSize;
    dialog.m_nHoles = app.m_nHoleSize;
    if (GetDialogHost().DoModal(dialog) != IDOK) return;
    // The sizes are stored as soon as OK is pressed, before the run, so the next opening offers
    // them even if this run fails or is cancelled.
    app.m_nSpeckSize = dialog.m_nSpecks;
    app.m_nHoleSize = dialog.m_nHoles;
    const ops::DespeckleSettings settings{dialog.m_nSpecks, dialog.m_nHoles};
    // The result has room for one count, which the done text uses for the specks; the holes travel
    // beside it in this variable. The operation writes it and the done text reads it afterwards,
    // hence the captures by reference.
    int64_t holes = 0;
    m_nLastResult = RunClean(
        *this, res::ID_IMAGE_REMOVE_NOISE, res::IDS_DESPECKLE_FAILED,
        [&settings, &holes](core::DibImage& image, core::ProgressSink& progress) {
            const ops::DespeckleResult done = ops::Despeckle(image, settings, progress);
            holes = done.nHoles;
            return done.result;
        },
        [&holes](const ops::Result& result) {
            return core::FormattedMessage(res::IDS_DESPECKLE_DONE_FMT, static_cast<long long>(result.nCount),
                                          static_cast<long long>(holes))
                .Text();
        });
}

void CRastoView::OnImagePrune() {
    CRastoApp& app = *AfxGetApp();
    CPruneDlg dialog;
    dialog.m_nLength = app.m_nPruneLength;
    if (GetDialogHost().DoModal(dialog) != IDOK) return;
    app.m_nPruneLength = dialog.m_nLength;
    // Built from the dialog's value and captured by copy, so the operation does not depend on the
    // application's setting while it runs.
    const ops::PruneSettings settings{dialog.m_nLength};
    m_nLastResult = RunClean(
        *this, res::ID_IMAGE_PRUNE, res::IDS_PRUNE_FAILED,
        [settings](core::DibImage& image, core::ProgressSink& progress) { return ops::Prune(image, settings, progress); },
        [](const ops::Result& result) { return CountText(res::IDS_PRUNE_DONE_FMT, result.nCount); });
}

void CRastoView::OnImageFillHoles() {
    CRastoApp& app = *AfxGetApp();
    CFillHolesDlg dialog;
    dialog.m_nArea = app.m_nFillArea;
    if (GetDialogHost().DoModal(dialog) != IDOK) return;
    app.m_nFillArea = dialog.m_nArea;
    const ops::FillHolesSettings settings{dialog.m_nArea};
    m_nLastResult = RunClean(
        *this, res::ID_IMAGE_FILL_HOLES, res::IDS_FILL_HOLES_FAILED,
        [settings](core::DibImage& image, core::ProgressSink& progress) { return ops::FillHoles(image, settings, progress); },
        [](const ops::Result& result) { return CountText(res::IDS_FILL_HOLES_DONE_FMT, result.nCount); });
}

void CRastoView::OnImageSnapEdges() {
    m_nLastResult = RunClean(*this, res::ID_IMAGE_SNAP_EDGES, res::IDS_SNAP_EDGES_FAILED, ops::SnapEdges,
                             [](const ops::Result& result) { return CountText(res::IDS_SNAP_EDGES_DONE_FMT, result.nCount); });
}

void CRastoView::OnImageEdgeSimple() {
    CRastoApp& app = *AfxGetApp();
    CEdgesDlg dialog;
    dialog.m_nThreshold = app.m_nEdgeThreshold;
    if (GetDialogHost().DoModal(dialog) != IDOK) return;
    app.m_nEdgeThreshold = dialog.m_nThreshold;
    const ops::SimpleEdgeSettings settings{dialog.m_nThreshold};
    // Shares its failure text with the Canny command, but has a done text of its own.
    m_nLastResult = RunClean(
        *this, res::ID_IMAGE_EDGE_SIMPLE, res::IDS_EDGE_DETECTION_FAILED,
        [settings](core::DibImage& image, core::ProgressSink& progress) { return ops::SimpleEdges(image, settings, progress); },
        [](const ops::Result&) { return core::MessageOf(res::IDS_SIMPLE_EDGES_DONE).Text(); });
}

// Deskew: the skew is measured first (nothing changes), shown in the dialog, which may change
// the angle to turn back; OK turns the picture by it.
void CRastoView::OnImageDeskew() {
    double found = 0.0;
    {
        // The inner block ends the wait cursor and the progress object before the dialog opens.
        core::WaitCursor wait;
        core::WindowProgress progress;
        const ops::Result measured = ops::MeasureSkew(m_document.m_dibImage, progress, &found);
        if (measured.outcome != ops::Outcome::Done) {
            // A measurement that is not Done but still counts as succeeded was cancelled; anything
            // else is a failure. Either way m_nLastResult stays as it was.
            core::ShowStatusString(0, measured.Succeeded() ? res::IDS_CANCELLED : res::IDS_DESKEW_FAILED);
            return;
        }
    }
    CDeskewDlg dialog;
    dialog.m_fFound = static_cast<float>(found);
    // The proposed angle is rounded to hundredths, while m_fFound keeps the measured value: 1.2368
    // becomes 123.68, then 124, then 1.24. A skew of 0.004 becomes 0, so confirming it untouched
    // turns nothing.
    dialog.m_fAngle = static_cast<float>(std::round(found * 100.0) / 100.0);
    if (GetDialogHost().DoModal(dialog) != IDOK || dialog.m_fAngle == 0.0f) return;
    const double angle = dialog.m_fAngle;
    m_nLastResult = RunClean(
        *this, res::ID_IMAGE_DESKEW, res::IDS_DESKEW_FAILED,
        [angle](core::DibImage& image, core::ProgressSink& progress) { return ops::Deskew(image, {angle}, progress); },
        [angle](const ops::Result&) {
            return core::FormattedMessage(res::IDS_DESKEW_GIVEN_DONE_FMT, core::FormatGeneral(angle, 6).c_str()).Text();
        });
}

void CRastoView::OnImageThinCustom() {
    CRastoApp& app = *AfxGetApp();
    CCustomThinDlg dialog;
    dialog.m_chain = app.m_thinChain;
    if (GetDialogHost().DoModal(dialog) != IDOK) return;
    // The whole chain is stored, including the sizes of steps that are switched off, so they are
    // there again when a step is switched back on.
    app.m_thinChain = dialog.m_chain;
    const ThinChainSettings& chain = dialog.m_chain;
    // Translates the dialog's chain into the operation's own structure field by field; a step
    // added to one must be added here too, or its setting never reaches ThinCustom.
    ops::ChainSettings settings;
    settings.bDespeckle = chain.bDespeckle;
    settings.nSpeckSize = chain.nSpecks;
    settings.nHoleSize = chain.nHoles;
    settings.bFillHoles = chain.bFillHoles;
    settings.nHoleArea = chain.nArea;
    settings.bSnapEdges = chain.bSnapEdges;
    settings.method = chain.bStentiford ? ops::ThinMethod::Stentiford : ops::ThinMethod::ZhangSuen;
    settings.bPrune = chain.bPrune;
    settings.nPruneLength = chain.nLength;
    m_nLastResult = RunClean(
        *this, res::ID_IMAGE_THIN_CUSTOM, res::IDS_THINNING_FAILED,
        [settings](core::DibImage& image, core::ProgressSink& progress) { return ops::ThinCustom(image, settings, progress); },
        [](const ops::Result&) { return core::MessageOf(res::IDS_CUSTOM_PROCESS_DONE).Text(); });
}

// The best combination: the chain chosen from the picture's stroke width; pane 0 tells the
// values it used.
void CRastoView::OnImageThinBest() {
    // Filled by ThinBest and read by the done text after it, so it has to outlive both lambdas. No
    // dialog is shown and no stored setting is passed in.
    ops::ChainReport report;
    m_nLastResult = RunClean(
        *this, res::ID_IMAGE_THIN_BEST_COMBINATION, res::IDS_THINNING_FAILED,
        [&report](core::DibImage& image, core::ProgressSink& progress) { return ops::ThinBest(image, progress, &report); },
        [&report](const ops::Result&) { return ops::BestCombinationDone(report).Text(); });
}

}  // namespace rastovec::app
